// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <cstddef>
#include <random>
#include <utility>
#include <vector>

// Test audio: the same seed gives the same samples on every run, so a failure can be replayed.
namespace testsupport
{
/** Uniform noise in [−1, 1): the channels one after the other, from one generator. */
inline std::vector<std::vector<float>> noise (std::size_t numChannels, std::size_t length, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    std::vector<std::vector<float>> channels (numChannels, std::vector<float> (length));

    for (auto& channel : channels)
        for (auto& s : channel)
            s = unit (rng);

    return channels;
}

/** One channel of uniform noise in [−1, 1). */
inline std::vector<float> noise (std::size_t length, unsigned seed) { return std::move (noise (1, length, seed).front()); }
} // namespace testsupport
