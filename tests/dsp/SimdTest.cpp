// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/Simd.h"

#include <gtest/gtest.h>

TEST (Simd, TheWidestPathIsRunnableAndIsTheOneDispatched)
{
    const auto widest = simd::widestPath();
    EXPECT_TRUE (simd::canRun (simd::Path::scalar));
    EXPECT_TRUE (simd::canRun (widest));
    EXPECT_EQ (&simd::dispatched(), &simd::kernelsFor (widest));

    for (const auto path : simd::allPaths)
    {
        EXPECT_EQ (simd::canRun (path), path <= widest) << simd::getName (path);

        // A path that cannot run here hands out runnable kernels instead of faulting.
        const auto& kernels = simd::kernelsFor (path);
        EXPECT_TRUE (kernels.truePeak != nullptr && kernels.matrix != nullptr && kernels.gain != nullptr);
        if (! simd::canRun (path))
        {
            EXPECT_EQ (&kernels, &simd::dispatched());
        }
    }

    RecordProperty ("widestPath", simd::getName (widest));
}

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
TEST (Simd, X86BuildsHaveTheVectorPathsTheProcessorAllows)
{
    // Catches a build that lost the AVX2 kernels (the file built without its flag), which
    // would otherwise fall back silently to the slower path.
    EXPECT_TRUE (simd::canRun (simd::Path::sse2));
    __builtin_cpu_init();
    EXPECT_EQ (simd::canRun (simd::Path::avx2), __builtin_cpu_supports ("avx2") != 0);
}
#endif
