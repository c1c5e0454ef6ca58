// SPDX-License-Identifier: AGPL-3.0-or-later
#include "SampleConversion.h"

#include <cmath>
#include <cstdint>

namespace SampleConversion
{
void toInteger (const float* in, juce::int32* out, int numSamples, int bits) noexcept
{
    const auto shift = static_cast<std::uint32_t> (32 - bits);

    // Both ways are written so that the compiler can vectorise them: no branch, no library
    // call, and conversions to 32-bit integers that always fit.
    if (bits <= 24)
    {
        // All in float, all exact: scaling by a power of two, truncating a value below 2^24,
        // and the fraction left over (v − trunc v). The fraction then rounds halves away from
        // zero.
        const auto steps = static_cast<float> (1 << (bits - 1));
        const auto top = steps - 1.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            float v = in[i] * steps;
            v = v == v ? v : 0.0f;
            v = v < -steps ? -steps : v;
            v = v > top ? top : v;
            const auto t = static_cast<std::int32_t> (v);
            const float fraction = v - static_cast<float> (t);
            const auto r = t + static_cast<std::int32_t> (fraction >= 0.5f) - static_cast<std::int32_t> (fraction <= -0.5f);
            out[i] = static_cast<juce::int32> (static_cast<std::uint32_t> (r) << shift);
        }

        return;
    }

    // Wider depths in double, where v ± 0.5 is exact, so truncating it rounds halves away
    // from zero.
    const auto steps = static_cast<double> (std::int64_t { 1 } << (bits - 1));

    for (int i = 0; i < numSamples; ++i)
    {
        const double x = in[i];
        double v = x == x ? x * steps : 0.0;
        v = v < -steps ? -steps : v;
        v = v > steps - 1.0 ? steps - 1.0 : v;
        const auto r = static_cast<std::int32_t> (v + std::copysign (0.5, v));
        out[i] = static_cast<juce::int32> (static_cast<std::uint32_t> (r) << shift);
    }
}
} // namespace SampleConversion
