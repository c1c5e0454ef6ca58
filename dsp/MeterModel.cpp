// SPDX-License-Identifier: AGPL-3.0-or-later
#include "MeterModel.h"

#include <algorithm>
#include <cmath>

float MeterModel::toDb (float linear) noexcept
{
    // NaN fails this comparison too, so it reads as silence.
    return linear > 0.0f ? 20.0f * std::log10 (linear) : silenceDb;
}

float MeterModel::fall (float shownDb, float peakDb, float fallDb) noexcept
{
    // From -10 with a fall of 2, a peak of -11 gives -11, not -12.
    return std::max (shownDb - fallDb, peakDb);
}

double MeterModel::secondsBetween (double previousMs, double nowMs) noexcept
{
    // A clock that steps back gives 0, never a negative time.
    return previousMs > 0.0 ? std::clamp ((nowMs - previousMs) / 1000.0, 0.0, 1.0) : 0.0;
}

float MeterModel::clampToScale (float dB) noexcept
{
    return std::clamp (dB, bottomDb, topDb);
}
