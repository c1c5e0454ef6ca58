// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "Simd.h"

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
    // ITU-R BS.1770-4 Annex 2, phase 0 first; every value is an exact multiple of 2^-13.
    static constexpr double coefficients[numPhases][numTaps] = {
        { 0.0017089843750, 0.0109863281250, -0.0196533203125, 0.0332031250000, -0.0594482421875, 0.1373291015625, 0.9721679687500, -0.1022949218750, 0.0476074218750, -0.0266113281250, 0.0148925781250, -0.0083007812500 },
        { -0.0291748046875, 0.0292968750000, -0.0517578125000, 0.0891113281250, -0.1665039062500, 0.4650878906250, 0.7797851562500, -0.2003173828125, 0.1015625000000, -0.0582275390625, 0.0330810546875, -0.0189208984375 },
        { -0.0189208984375, 0.0330810546875, -0.0582275390625, 0.1015625000000, -0.2003173828125, 0.7797851562500, 0.4650878906250, -0.1665039062500, 0.0891113281250, -0.0517578125000, 0.0292968750000, -0.0291748046875 },
        { -0.0083007812500, 0.0148925781250, -0.0266113281250, 0.0476074218750, -0.1022949218750, 0.9721679687500, 0.1373291015625, -0.0594482421875, 0.0332031250000, -0.0196533203125, 0.0109863281250, 0.0017089843750 },
    };

    TruePeakDetector() noexcept { reset(); }

    /** Clears the history, as if the signal had been preceded by silence. */
    void reset() noexcept;

    /** The true peak of the block. Returns 0 for 0 or fewer samples, leaving the history alone. */
    float measure (const float* samples, int numSamples) noexcept;

    /** measure on the given instruction-set path instead of the widest one this processor
        has, for tests and benchmarks. Every path gives the same result, bit for bit; a path
        the processor cannot run falls back to the widest one it can. */
    float measureOn (simd::Path path, const float* samples, int numSamples) noexcept;

private:
    float measureWith (const simd::Kernels& kernels, const float* samples, int numSamples) noexcept;

    // The last 12 samples, each stored twice (at w and w + 12), so the newest 12 are always
    // contiguous at history[w] ... history[w + 11] and the filter never wraps around.
    // Chosen with the object, so no audio block ever makes the choice.
    const simd::Kernels* chosenKernels = &simd::dispatched();
    std::array<double, 2 * numTaps> history {};
    int writePosition = 0;
};
