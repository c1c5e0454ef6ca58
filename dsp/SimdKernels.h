// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

// The vector sample loops, written once over a handful of vector operations (Isa) and
// compiled once per instruction set, in SimdSse2.cpp and SimdAvx2.cpp only. Everything here
// has internal linkage: an inline function built for AVX2 must never be merged at link time
// into code that runs on a processor without it. For the same reason nothing here may need
// dynamic initialisation.
//
// Isa provides: V (double vector), width, zero, broadcast, load (unaligned), add, mul, max,
// abs, finiteOr (non-finite lanes replaced), firstLanes (lanes from count on zeroed),
// maxLane, fromFloats (width floats widened), toFloats (width doubles rounded and stored).

#include "Simd.h"
#include "TruePeakDetector.h"

namespace
{
constexpr int numTaps = TruePeakDetector::numTaps;
constexpr int numPhases = TruePeakDetector::numPhases;
constexpr int past = numTaps - 1; // history samples a new sample is filtered with
constexpr int chunkSize = 256; // samples widened per pass, on the stack

template <typename Isa>
using Vec = typename Isa::V;

/** Four phases, for `count` groups of Isa::width consecutive samples starting at newest[0]:
    lane j of group g is the sample newest[g * width + j], tap k reads k samples earlier.
    Each phase's sum runs from 0.0 through tap 0 to tap 11, as in the scalar loop. */
template <typename Isa, int count>
inline Vec<Isa> filterGroups (const double* newest) noexcept
{
    constexpr int W = Isa::width;
    Vec<Isa> acc[(unsigned) count][(unsigned) numPhases];

    for (int g = 0; g < count; ++g)
        for (int p = 0; p < numPhases; ++p)
            acc[g][p] = Isa::zero();

#pragma GCC unroll 12
    for (int k = 0; k < numTaps; ++k)
    {
        Vec<Isa> x[(unsigned) count];

        for (int g = 0; g < count; ++g)
            x[g] = Isa::load (newest + g * W - k);

#pragma GCC unroll 4
        for (int p = 0; p < numPhases; ++p)
        {
            const auto c = Isa::broadcast (TruePeakDetector::coefficients[p][k]);

            for (int g = 0; g < count; ++g)
                acc[g][p] = Isa::add (acc[g][p], Isa::mul (c, x[g]));
        }
    }

    // |y| for every phase and group; max is exact, so the order of this tree is free.
    Vec<Isa> m[(unsigned) count];

    for (int g = 0; g < count; ++g)
        m[g] = Isa::max (Isa::max (Isa::abs (acc[g][0]), Isa::abs (acc[g][1])),
                         Isa::max (Isa::abs (acc[g][2]), Isa::abs (acc[g][3])));

    for (int g = 1; g < count; ++g)
        m[0] = Isa::max (m[0], m[g]);

    return m[0];
}

template <typename Isa>
double truePeakAcrossSamples (double* history, int& writePosition, const float* samples, int numSamples) noexcept
{
    constexpr int W = Isa::width;

    // The 11 newest samples of the history, then the block widened to double, contiguous, so
    // the filter reads every window straight from memory. Padding lets the last group of a
    // chunk load a whole vector; its extra lanes are dropped.
    alignas (64) double window[(unsigned) (past + chunkSize + 2 * W)];

    for (int k = 0; k < past; ++k)
        window[k] = history[writePosition + 1 + k];

    auto peak = Isa::zero();
    int done = 0;
    int length = 0;

    while (done < numSamples)
    {
        length = numSamples - done < chunkSize ? numSamples - done : chunkSize;
        const float* in = samples + done;
        double* out = window + past;
        int i = 0;

        for (; i + W <= length; i += W)
            Isa::store (out + i, Isa::finiteOr (Isa::fromFloats (in + i), TruePeakDetector::nonFiniteValue));

        for (; i < length; ++i)
            out[i] = __builtin_isfinite (in[i]) ? (double) in[i] : TruePeakDetector::nonFiniteValue;

        for (int j = 0; j < 2 * W; ++j)
            out[length + j] = 0.0;

        // Two groups at a time keep eight independent sums in flight.
        int s = 0;

        for (; s + 2 * W <= length; s += 2 * W)
            peak = Isa::max (peak, filterGroups<Isa, 2> (out + s));

        for (; s < length; s += W)
            peak = Isa::max (peak, Isa::firstLanes (filterGroups<Isa, 1> (out + s), length - s));

        done += length;

        if (done < numSamples)
            for (int k = 0; k < past; ++k)
                window[k] = window[length + k];
    }

    // The 12 newest samples are window[length - 1] ... window[length + 10]; store them the way
    // the scalar loop leaves them: oldest first from the new write position, and each one
    // again 12 places away.
    writePosition = (writePosition + numSamples % numTaps) % numTaps;
    const double* newest12 = window + length - 1;
    const int w = writePosition;

    for (int j = 0; j < numTaps; ++j)
        history[w + j] = newest12[j];

    for (int j = 0; j < numTaps - w; ++j)
        history[w + numTaps + j] = newest12[j];

    for (int j = 0; j < w; ++j)
        history[j] = newest12[numTaps - w + j];

    return Isa::maxLane (peak);
}

// The coefficients by tap, the four phases side by side: tap k of phase p at [k][p].
struct CoefficientsByTap
{
    alignas (32) double tap[numTaps][numPhases];
};

constexpr CoefficientsByTap transposeCoefficients() noexcept
{
    CoefficientsByTap t {};

    for (int k = 0; k < numTaps; ++k)
        for (int p = 0; p < numPhases; ++p)
            t.tap[k][p] = TruePeakDetector::coefficients[p][k];

    return t;
}

constexpr CoefficientsByTap coefficientsByTap = transposeCoefficients();

/** One sample at a time, the phases side by side in the lanes, straight on the doubled
    history: no set-up, so it suits short blocks, where every sample's sum is on the critical
    path anyway. Each phase's sum runs from 0.0 through tap 0 to tap 11, as in the scalar loop. */
template <typename Isa>
double truePeakAcrossPhases (double* history, int& writePosition, const float* samples, int numSamples) noexcept
{
    constexpr int W = Isa::width;
    constexpr int vectorsPerSample = numPhases / W;
    static_assert (vectorsPerSample * W == numPhases);

    auto peak = Isa::zero();
    int w = writePosition;

    for (int i = 0; i < numSamples; ++i)
    {
        const double v = __builtin_isfinite (samples[i]) ? (double) samples[i] : TruePeakDetector::nonFiniteValue;
        history[w] = v;
        history[w + numTaps] = v;
        w = (w == numTaps - 1) ? 0 : w + 1;
        const double* newest = history + w + numTaps - 1;

        for (int q = 0; q < vectorsPerSample; ++q)
        {
            auto acc = Isa::zero();

#pragma GCC unroll 12
            for (int k = 0; k < numTaps; ++k)
                acc = Isa::add (acc, Isa::mul (Isa::loadAligned (coefficientsByTap.tap[k] + q * W), Isa::broadcast (newest[-k])));

            peak = Isa::max (peak, Isa::abs (acc));
        }
    }

    writePosition = w;
    return Isa::maxLane (peak);
}

// Below this many samples the set-up of the window costs more than it saves.
constexpr int shortBlock = 16;

template <typename Isa>
double truePeak (double* history, int& writePosition, const float* samples, int numSamples) noexcept
{
    return numSamples < shortBlock ? truePeakAcrossPhases<Isa> (history, writePosition, samples, numSamples)
                                   : truePeakAcrossSamples<Isa> (history, writePosition, samples, numSamples);
}

template <typename Isa>
void matrix (float* left, float* right, int numSamples, const double* m) noexcept
{
    constexpr int W = Isa::width;
    const auto ll = Isa::broadcast (m[0]), lr = Isa::broadcast (m[1]);
    const auto rl = Isa::broadcast (m[2]), rr = Isa::broadcast (m[3]);
    int i = 0;

    for (; i + W <= numSamples; i += W)
    {
        const auto L = Isa::fromFloats (left + i);
        const auto R = Isa::fromFloats (right + i);
        Isa::toFloats (left + i, Isa::add (Isa::mul (R, lr), Isa::mul (L, ll)));
        Isa::toFloats (right + i, Isa::add (Isa::mul (R, rr), Isa::mul (L, rl)));
    }

    for (; i < numSamples; ++i)
    {
        const double L = (double) left[i];
        const double R = (double) right[i];
        left[i] = (float) (R * m[1] + L * m[0]);
        right[i] = (float) (R * m[3] + L * m[2]);
    }
}

template <typename Isa>
void gain (float* samples, int numSamples, double g) noexcept
{
    constexpr int W = Isa::width;
    const auto gv = Isa::broadcast (g);
    int i = 0;

    for (; i + W <= numSamples; i += W)
        Isa::toFloats (samples + i, Isa::mul (Isa::fromFloats (samples + i), gv));

    for (; i < numSamples; ++i)
        samples[i] = (float) ((double) samples[i] * g);
}

template <typename Isa>
constexpr simd::Kernels kernelsOf() noexcept
{
    return { &truePeak<Isa>, &matrix<Isa>, &gain<Isa> };
}
} // namespace
