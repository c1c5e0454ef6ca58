// SPDX-License-Identifier: AGPL-3.0-or-later
#include "ProbeSignal.h"

#include <cmath>

namespace ProbeSignal
{
namespace
{
    // Needs a non-negative index, or the remainder goes negative and the value can leave the
    // range. For example, left (24) gives 65544 % 65521 = 23, then (23 - 32760) / 32768, about
    // -0.99905.
    float step (long index, long multiplier, long offset)
    {
        const long k = index % period;
        return (float) ((double) ((k * multiplier + offset) % 65521 - 32760) / 32768.0);
    }

    float scaled (float x, double gain) { return (float) ((double) x * gain); }
} // namespace

float left (long index) { return step (index, 2731, 0); }
float right (long index) { return step (index, 1013, 77); }

std::optional<int> findPhase (float firstLeft, float firstRight, double gain)
{
    // With a gain of 0 every k matches silence, so the result is 0.
    for (int k = 0; k < period; ++k)
        if (scaled (left (k), gain) == firstLeft && scaled (right (k), gain) == firstRight)
            return k;

    return std::nullopt;
}

long firstMismatch (const std::vector<float>& leftOut, const std::vector<float>& rightOut, int phase, double gain)
{
    // Stops at the shorter channel; empty input gives -1.
    for (size_t i = 0; i < leftOut.size() && i < rightOut.size(); ++i)
    {
        // May run past the period; step wraps it.
        const long k = phase + (long) i;

        if (! (leftOut[i] == scaled (left (k), gain) && rightOut[i] == scaled (right (k), gain)))
            return (long) i;
    }

    return -1;
}
} // namespace ProbeSignal
