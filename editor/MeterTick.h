// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "dsp/MeterModel.h"

#include <juce_core/juce_core.h>

#include <atomic>

/** The levels the main window's meter shows, one a channel, moved on once a tick of the
    window's timer: a new peak that is higher shows at once, otherwise the bar falls back.
    Both channels move every tick, also on a one-channel insert, so no stale peak waits there.
    Message thread. */
class MeterTick
{
public:
    /** One tick: takes (and clears) the peaks the processor gathered for the window. */
    void tick (std::atomic<float> (&peaks)[2]) noexcept;

    /** The level a bar shows, in dB (MeterModel::silenceDb for nothing). */
    float shownDb (int channel) const noexcept { return shown[channel]; }
    const float* shownDb() const noexcept { return shown; }

    /** What the meter says to a screen reader: each channel's shown level and the maximum,
        in the meter's own level texts. */
    juce::String levelsText (bool oneChannel, float maxPeak) const;

private:
    float shown[2] { MeterModel::silenceDb, MeterModel::silenceDb };
};
