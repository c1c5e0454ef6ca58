// SPDX-License-Identifier: AGPL-3.0-or-later
#include "MeterTick.h"

#include "MeterView.h"
#include "plugin/LevelText.h"
#include "plugin/Texts.h"

#include <juce_audio_basics/juce_audio_basics.h>

void MeterTick::tick (std::atomic<float> (&peaks)[2]) noexcept
{
    for (int i = 0; i < 2; ++i)
        shown[i] = MeterView::fallBack (shown[i], peaks[i].exchange (0.0f));
}

juce::String MeterTick::levelsText (bool oneChannel, float maxPeak) const
{
    const auto level = [this] (int channel)
    { return formatPeakDb (juce::Decibels::decibelsToGain (shown[channel], MeterModel::silenceDb)); };
    const auto dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    const auto levels = oneChannel ? level (0) : "L " + level (0) + dot + "R " + level (1);

    return levels + dot + text (Text::maximum) + " " + MeterView::readoutText (maxPeak);
}
