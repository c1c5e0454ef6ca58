// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

/** Instruction-set paths for the sample loops of the gain stage and the true-peak detector.

    Every path gives bit-identical results: the vector kernels do the same double-precision
    operations in the same order as the scalar loops, only several samples at a time. The
    widest path this processor can run is chosen once; tests and benchmarks may pick one.
*/
namespace simd
{
enum class Path
{
    scalar, // plain C++, any processor
    sse2, // every x86-64 processor
    avx2 // chosen at run time when the processor has it
};

constexpr Path allPaths[] { Path::scalar, Path::sse2, Path::avx2 };

/** True if this build has the path and this processor can run it. */
bool canRun (Path path) noexcept;

/** The widest path this processor can run; measured once, on first use. */
Path widestPath() noexcept;

const char* getName (Path path) noexcept;

/** One path's sample loops. The vector ones are plain function pointers into a translation
    unit built for that instruction set, so nothing of it runs before the processor check. */
struct Kernels
{
    /** Filters numSamples > 0 samples through the detector's history (24 doubles, newest 12
        at history[writePosition] ... history[writePosition + 11]), advances writePosition
        and returns the largest |interpolated value|. */
    double (*truePeak) (double* history, int& writePosition, const float* samples, int numSamples) noexcept;

    /** left = R * m[1] + L * m[0], right = R * m[3] + L * m[2], in double, rounded to float. */
    void (*matrix) (float* left, float* right, int numSamples, const double* m) noexcept;

    /** samples = samples * gain, in double, rounded to float. */
    void (*gain) (float* samples, int numSamples, double gain) noexcept;
};

/** The kernels of a path; a path this processor cannot run gives those of the widest one it can. */
const Kernels& kernelsFor (Path path) noexcept;

/** The kernels of the widest path. */
const Kernels& dispatched() noexcept;

// Defined by the per-instruction-set translation units; all null where the build lacks them.
extern const Kernels sse2Kernels;
extern const Kernels avx2Kernels;
} // namespace simd
