// SPDX-License-Identifier: AGPL-3.0-or-later
// Four doubles per vector. This file alone is compiled for AVX2 (and never for FMA); its
// kernels run only after the processor has been found to have AVX2 (Simd.cpp), so nothing
// here may run at load time: the table below is constant-initialised.
#include "Simd.h"

#if defined(__AVX2__)

    #include <immintrin.h>

    #include "SimdKernels.h"

namespace
{
struct Avx2
{
    using V = __m256d;
    static constexpr int width = 4;

    static V zero() noexcept { return _mm256_setzero_pd(); }
    static V broadcast (double x) noexcept { return _mm256_set1_pd (x); }
    static V load (const double* p) noexcept { return _mm256_loadu_pd (p); }
    static V loadAligned (const double* p) noexcept { return _mm256_load_pd (p); }
    static void store (double* p, V v) noexcept { _mm256_storeu_pd (p, v); }
    static V add (V a, V b) noexcept { return _mm256_add_pd (a, b); }
    static V mul (V a, V b) noexcept { return _mm256_mul_pd (a, b); }
    static V max (V a, V b) noexcept { return _mm256_max_pd (a, b); }
    static V abs (V v) noexcept { return _mm256_andnot_pd (_mm256_set1_pd (-0.0), v); }

    static V finiteOr (V v, double replacement) noexcept
    {
        // False for NaN and for both infinities.
        const V finite = _mm256_cmp_pd (abs (v), _mm256_set1_pd (__builtin_inf()), _CMP_LT_OQ);
        return _mm256_blendv_pd (_mm256_set1_pd (replacement), v, finite);
    }

    static V firstLanes (V v, int count) noexcept
    {
        return _mm256_and_pd (v, _mm256_cmp_pd (_mm256_setr_pd (0.0, 1.0, 2.0, 3.0), _mm256_set1_pd ((double) count), _CMP_LT_OQ));
    }

    static double maxLane (V v) noexcept
    {
        const __m128d half = _mm_max_pd (_mm256_castpd256_pd128 (v), _mm256_extractf128_pd (v, 1));
        return _mm_cvtsd_f64 (_mm_max_sd (half, _mm_unpackhi_pd (half, half)));
    }

    static V fromFloats (const float* p) noexcept { return _mm256_cvtps_pd (_mm_loadu_ps (p)); }
    static void toFloats (float* p, V v) noexcept { _mm_storeu_ps (p, _mm256_cvtpd_ps (v)); }
};
} // namespace

constexpr simd::Kernels simd::avx2Kernels = kernelsOf<Avx2>();

#else

constexpr simd::Kernels simd::avx2Kernels {};

#endif
