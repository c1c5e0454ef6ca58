// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <cstdint>

/** Triangular (TPDF) dither of up to one step either way, added before samples are rounded to
    a small depth: the difference of two independent uniform values of one step, which makes
    the rounding error independent of the signal, so that a fade or a quiet tail turns into
    steady noise instead of distortion.

    The numbers come from a seeded generator: the same run gives the same file, whichever
    order or thread the files are written in.
*/
class TriangularDither
{
public:
    explicit TriangularDither (std::uint64_t seed) noexcept
        : state (seed) {}

    /** Adds dither for the given depth (the step is 2^−(bits−1) of full scale). */
    void apply (float* samples, int numSamples, int bits) noexcept;

private:
    /** Uniform in [0, 1), 24 bits. */
    float next() noexcept;

    std::uint64_t state;
};
