// SPDX-License-Identifier: AGPL-3.0-or-later
// The baseline vector path: two doubles per vector, on every x86-64 processor.
#include "Simd.h"

#if defined(__SSE2__)

    #include <emmintrin.h>

    #include "SimdKernels.h"

namespace
{
// Supplies the two-lane double operations with which the templates in SimdKernels.h are
// instantiated, and the kernel table made from them. Samples enter through fromFloats, are
// processed as doubles, and leave either as one peak through maxLane or rounded back to float
// through toFloats.
struct Sse2
{
    using V = __m128d;
    static constexpr int width = 2;

    static V zero() noexcept { return _mm_setzero_pd(); }
    static V broadcast (double x) noexcept { return _mm_set1_pd (x); }
    static V load (const double* p) noexcept { return _mm_loadu_pd (p); }
    static V loadAligned (const double* p) noexcept { return _mm_load_pd (p); }
    static void store (double* p, V v) noexcept { _mm_storeu_pd (p, v); }
    static V add (V a, V b) noexcept { return _mm_add_pd (a, b); }
    static V mul (V a, V b) noexcept { return _mm_mul_pd (a, b); }
    static V max (V a, V b) noexcept { return _mm_max_pd (a, b); }
    static V abs (V v) noexcept { return _mm_andnot_pd (_mm_set1_pd (-0.0), v); }

    static V finiteOr (V v, double replacement) noexcept
    {
        // False for NaN and for both infinities.
        const V finite = _mm_cmplt_pd (abs (v), _mm_set1_pd (__builtin_inf()));
        // SSE2 has no blend instruction, so the mask does the choosing: lanes of all ones keep v,
        // lanes of all zeros take the replacement.
        return _mm_or_pd (_mm_and_pd (finite, v), _mm_andnot_pd (finite, _mm_set1_pd (replacement)));
    }

    static V firstLanes (V v, int count) noexcept
    {
        // With count 1 the tests are 0 < 1 and 1 < 1, so lane 0 survives and lane 1 becomes 0.0,
        // which cannot raise a peak.
        return _mm_and_pd (v, _mm_cmplt_pd (_mm_setr_pd (0.0, 1.0), _mm_set1_pd ((double) count)));
    }

    static double maxLane (V v) noexcept { return _mm_cvtsd_f64 (_mm_max_sd (v, _mm_unpackhi_pd (v, v))); }

    static V fromFloats (const float* p) noexcept
    {
        // Reads exactly two floats, so the last pair of a block is never read past.
        return _mm_cvtps_pd (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p)));
    }

    static void toFloats (float* p, V v) noexcept { _mm_storel_pi (reinterpret_cast<__m64*> (p), _mm_cvtpd_ps (v)); }
};
} // namespace

constexpr simd::Kernels simd::sse2Kernels = kernelsOf<Sse2>();

#else

constexpr simd::Kernels simd::sse2Kernels {};

#endif
