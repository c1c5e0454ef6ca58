// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <array>

/** True peak of one channel, block by block: the signal is oversampled four times with the
    48-tap polyphase interpolation filter of ITU-R BS.1770-4 Annex 2, and the largest absolute
    interpolated value is returned as a linear amplitude (1.0 = 0 dBTP).

    No ballistics: every call returns the peak of that block alone. The filter history carries
    over between calls, so the interpolation is continuous across block boundaries.
*/
class TruePeakDetector
{
public:
    static constexpr int numPhases = 4;
    static constexpr int numTaps = 12;

    /** Stands in for a NaN or infinite sample, so the meter shows a huge overload. */
    static constexpr double nonFiniteValue = 1000000.0;

    /** Phase p, tap k multiplies the sample k steps back (k = 0 is the newest sample). */
    static const double coefficients[numPhases][numTaps];

    TruePeakDetector() noexcept { reset(); }

    /** Clears the history, as if the signal had been preceded by silence. */
    void reset() noexcept;

    /** The true peak of the block. Returns 0 for 0 or fewer samples, leaving the history alone. */
    float measure (const float* samples, int numSamples) noexcept;

private:
    // The last 12 samples, each stored twice (at w and w + 12), so the newest 12 are always
    // contiguous at history[w] ... history[w + 11] and the filter never wraps around.
    std::array<double, 2 * numTaps> history {};
    int writePosition = 0;
};
