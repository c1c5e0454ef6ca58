// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

/** The periodic test signal that ardour/kavro_probe.lua plays into a track. Every value is
    a multiple of 2^-15 below 1 in magnitude, so Lua's doubles land in the track's float
    buffers exactly, and the two channels differ, so a swapped or summed channel shows. */
namespace ProbeSignal
{
inline constexpr int period = 4093;

float left (long index);
float right (long index);

/** Where in the period a recording starts, found from its first sample: every left value
    in one period is different. The recording was scaled by gain. */
std::optional<int> findPhase (float firstLeft, float firstRight, double gain);

/** Index of the first sample of a recording (starting at the given phase) that is not
    exactly float(double(probe) × gain), or -1 when all are. */
long firstMismatch (const std::vector<float>& leftOut, const std::vector<float>& rightOut, int phase, double gain);
} // namespace ProbeSignal
