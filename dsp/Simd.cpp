// SPDX-License-Identifier: AGPL-3.0-or-later
#include "Simd.h"

#include "TruePeakDetector.h"

#include <algorithm>
#include <cmath>

namespace
{
// The scalar path: the sample loops written the straightforward way. The vector kernels
// must match these bit for bit.

double truePeakScalar (double* history, int& writePosition, const float* samples, int numSamples) noexcept
{
    constexpr int numTaps = TruePeakDetector::numTaps;
    double peak = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const float s = samples[i];
        const double v = std::isfinite (s) ? (double) s : TruePeakDetector::nonFiniteValue;

        history[writePosition] = v;
        history[writePosition + numTaps] = v;
        writePosition = (writePosition + 1) % numTaps;

        // Newest sample last in memory: x[k] = history[w' + 11 - k] with w' the advanced position.
        const double* newest = history + writePosition + numTaps - 1;

        for (const auto& phase : TruePeakDetector::coefficients)
        {
            double y = 0.0;

            for (int k = 0; k < numTaps; ++k)
                y += phase[k] * newest[-k];

            peak = std::max (peak, std::abs (y));
        }
    }

    return peak;
}

void matrixScalar (float* left, float* right, int numSamples, const double* m) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const double L = (double) left[i];
        const double R = (double) right[i];
        left[i] = (float) (R * m[1] + L * m[0]);
        right[i] = (float) (R * m[3] + L * m[2]);
    }
}

void gainScalar (float* samples, int numSamples, double g) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = (float) ((double) samples[i] * g);
}

constexpr simd::Kernels scalarKernels { &truePeakScalar, &matrixScalar, &gainScalar };

bool processorHasAvx2() noexcept
{
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    // Also false when the operating system does not save the AVX registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}

bool isBuilt (const simd::Kernels& k) noexcept
{
    return k.truePeak != nullptr && k.matrix != nullptr && k.gain != nullptr;
}

simd::Path findWidestPath() noexcept
{
    if (isBuilt (simd::avx2Kernels) && processorHasAvx2())
        return simd::Path::avx2;

    // Built only where the target guarantees SSE2.
    if (isBuilt (simd::sse2Kernels))
        return simd::Path::sse2;

    return simd::Path::scalar;
}

const simd::Kernels& table (simd::Path path) noexcept
{
    switch (path)
    {
        case simd::Path::avx2:
            return simd::avx2Kernels;
        case simd::Path::sse2:
            return simd::sse2Kernels;
        case simd::Path::scalar:
            break;
    }

    return scalarKernels;
}
} // namespace

bool simd::canRun (Path path) noexcept
{
    return path == Path::scalar || (path <= widestPath() && isBuilt (table (path)));
}

simd::Path simd::widestPath() noexcept
{
    static const Path widest = findWidestPath();
    return widest;
}

const char* simd::getName (Path path) noexcept
{
    switch (path)
    {
        case Path::avx2:
            return "avx2";
        case Path::sse2:
            return "sse2";
        case Path::scalar:
            break;
    }

    return "scalar";
}

const simd::Kernels& simd::kernelsFor (Path path) noexcept
{
    return table (canRun (path) ? path : widestPath());
}

const simd::Kernels& simd::dispatched() noexcept
{
    static const Kernels& chosen = table (widestPath());
    return chosen;
}

namespace
{
// Settle the choice while the library loads, so the first audio block does not make it.
[[maybe_unused]] const bool chosenAtLoad = (simd::dispatched(), true);
} // namespace
