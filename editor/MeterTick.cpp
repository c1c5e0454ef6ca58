// SPDX-License-Identifier: AGPL-3.0-or-later
#include "MeterTick.h"

#include "MeterView.h"
#include "plugin/LevelText.h"
#include "plugin/Texts.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Keeps the falling level of each bar between timer ticks. A tick empties the gathered peaks into
// the stored decibel levels, and both the painter and the screen reader text then read those
// levels, which stay at silence until the first tick.
MeterTick::MeterTick (Clock clockToUse)
    : clock (clockToUse ? std::move (clockToUse) : []
                 { return juce::Time::getMillisecondCounterHiRes(); })
{
}

void MeterTick::tick (std::atomic<float> (&peaks)[2])
{
    const double now = clock();
    const float fall = MeterModel::fallOver (MeterModel::secondsBetween (lastTickMs, now));
    lastTickMs = now;

    // The exchange reads and clears in one atomic step; with a separate load and store, a peak
    // written in between would be lost.
    for (int i = 0; i < 2; ++i)
        shown[i] = MeterModel::fall (shown[i], MeterModel::toDb (peaks[i].exchange (0.0f)), fall);
}

juce::String MeterTick::levelsText (bool oneChannel, float maxPeak) const
{
    // The stored level is in decibels but the formatter takes a linear gain; silenceDb as the
    // floor turns silence into exactly 0.
    const auto level = [this] (int channel)
    { return formatPeakDb (juce::Decibels::decibelsToGain (shown[channel], MeterModel::silenceDb)); };
    const auto dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    const auto levels = oneChannel ? level (0) : "L " + level (0) + dot + "R " + level (1);

    return levels + dot + text (Text::maximum) + " " + MeterView::readoutText (maxPeak);
}
