// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <cstddef>

/** Audio files keep channels frame by frame; the plug-in keeps one array per channel. The
    stereo case has loops of its own, which the compiler turns into vector shuffles. */
namespace Interleaving
{
template <typename Sample>
void interleave (const Sample* const* channels, int numChannels, size_t numFrames, Sample* out) noexcept
{
    if (numChannels == 2)
    {
        const auto* left = channels[0];
        const auto* right = channels[1];

        for (size_t i = 0; i < numFrames; ++i)
        {
            out[2 * i] = left[i];
            out[2 * i + 1] = right[i];
        }

        return;
    }

    for (int c = 0; c < numChannels; ++c)
        for (size_t i = 0; i < numFrames; ++i)
            out[i * (size_t) numChannels + (size_t) c] = channels[c][i];
}

template <typename Sample>
void deinterleave (const Sample* in, int numChannels, size_t numFrames, Sample* const* channels) noexcept
{
    if (numChannels == 2)
    {
        auto* left = channels[0];
        auto* right = channels[1];

        for (size_t i = 0; i < numFrames; ++i)
        {
            left[i] = in[2 * i];
            right[i] = in[2 * i + 1];
        }

        return;
    }

    for (int c = 0; c < numChannels; ++c)
        for (size_t i = 0; i < numFrames; ++i)
            channels[c][i] = in[i * (size_t) numChannels + (size_t) c];
}
} // namespace Interleaving
