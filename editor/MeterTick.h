// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "dsp/MeterModel.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

/** The levels the main window's meter shows, one a channel, moved on at every tick of the
    window's timer: a new peak that is higher shows at once, otherwise the bar falls back by
    the time since the last tick, so the fall keeps its speed whatever the timer does. Both
    channels move every tick, also on a one-channel insert, so no stale peak waits there.
    Message thread. */
class MeterTick
{
public:
    /** A steady clock in milliseconds. */
    using Clock = std::function<double()>;

    /** clock: empty for the framework's high-resolution counter. */
    explicit MeterTick (Clock clock = {});

    /** One tick: takes (and clears) the peaks the processor gathered for the window. */
    void tick (std::atomic<float> (&peaks)[2]);

    /** Replaces the clock, for tests that step time themselves. */
    void setClock (Clock newClock) { clock = std::move (newClock); }

    /** The level a bar shows, in dB (MeterModel::silenceDb for nothing). */
    float shownPeakDb (int channel) const noexcept { return shown[channel]; }
    const float* shownPeakDb() const noexcept { return shown; }

    /** What the meter says to a screen reader: each channel's shown level and the maximum,
        in the meter's own level texts. */
    juce::String levelsText (bool oneChannel, float maxPeak) const;

private:
    Clock clock;
    double lastTickMs = 0.0; // 0 = no tick yet
    float shown[2] { MeterModel::silenceDb, MeterModel::silenceDb };
};
