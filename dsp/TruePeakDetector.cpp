// SPDX-License-Identifier: AGPL-3.0-or-later
#include "TruePeakDetector.h"

// Runs one channel's blocks through a truePeak kernel, which filters against the history and write
// position kept here and updates both for the next block.
void TruePeakDetector::reset() noexcept
{
    history.fill (0.0);
    writePosition = 0;
}

float TruePeakDetector::measure (const float* samples, int numSamples) noexcept
{
    return measureWith (*chosenKernels, samples, numSamples);
}

float TruePeakDetector::measureOn (simd::Path path, const float* samples, int numSamples) noexcept
{
    return measureWith (simd::kernelsFor (path), samples, numSamples);
}

float TruePeakDetector::measureWith (const simd::Kernels& kernels, const float* samples, int numSamples) noexcept
{
    if (numSamples <= 0 || samples == nullptr)
        return 0.0f;

    // The write position goes by reference: the kernel moves it on together with the history.
    return (float) kernels.truePeak (history.data(), writePosition, samples, numSamples);
}
