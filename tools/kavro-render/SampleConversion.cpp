// SPDX-License-Identifier: AGPL-3.0-or-later
#include "SampleConversion.h"

#include <cmath>
#include <cstdint>

namespace SampleConversion
{
void toFloat (const juce::int32* in, int stride, float* out, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = static_cast<float> (static_cast<double> (in[i * stride]) * (1.0 / 2147483648.0));
}

void toInteger (const float* in, juce::int32* out, int numSamples, int bits) noexcept
{
    const auto steps = static_cast<double> (std::int64_t { 1 } << (bits - 1));
    const auto shift = static_cast<std::uint32_t> (32 - bits);

    // Written so that the compiler can vectorise it: no branch, and a conversion to 32-bit
    // integers (the clamped and rounded value always fits). In double, v ± 0.5 is exact, so
    // truncating it rounds halves away from zero.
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
