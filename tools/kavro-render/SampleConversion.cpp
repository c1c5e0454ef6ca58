// SPDX-License-Identifier: AGPL-3.0-or-later
#include "SampleConversion.h"

#include <cmath>

namespace SampleConversion
{
float toFloat (juce::int32 leftJustified) noexcept
{
    return static_cast<float> (static_cast<double> (leftJustified) * (1.0 / 2147483648.0));
}

juce::int32 toInteger (float x, int bits) noexcept
{
    if (std::isnan (x))
        return 0;

    const double steps = std::ldexp (1.0, bits - 1);
    const double rounded = std::round (juce::jlimit (-steps, steps - 1.0, static_cast<double> (x) * steps));
    return static_cast<juce::int32> (static_cast<juce::int64> (rounded) * (juce::int64 { 1 } << (32 - bits)));
}
} // namespace SampleConversion
