// SPDX-License-Identifier: AGPL-3.0-or-later
#include "TriangularDither.h"

// Adds to each sample the difference of two draws from one running state, so each sample moves the
// generator on by two and a later call carries on from there.
float TriangularDither::next() noexcept
{
    // splitmix64: small, fast and statistically sound for noise.
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // The shift leaves 24 bits, which a float holds exactly, so the result stays below 1.
    return static_cast<float> (z >> 40) * (1.0f / 16777216.0f);
}

void TriangularDither::apply (float* samples, int numSamples, int bits) noexcept
{
    // The shift needs bits of at least 1; 16 bits give a step of 1 / 32768.
    const float step = 1.0f / static_cast<float> (1 << (bits - 1));

    for (int i = 0; i < numSamples; ++i)
        samples[i] += (next() - next()) * step;
}
