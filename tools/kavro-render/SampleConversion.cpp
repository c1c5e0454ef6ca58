// SPDX-License-Identifier: AGPL-3.0-or-later
#include "SampleConversion.h"

namespace SampleConversion
{
void toFloat (const juce::int32* in, float* out, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = static_cast<float> (static_cast<double> (in[i]) * (1.0 / 2147483648.0));
}

void toInteger (const float* in, juce::int32* out, int numSamples, int bits) noexcept
{
    const auto steps = static_cast<double> (juce::int64 { 1 } << (bits - 1));
    const auto shift = juce::int64 { 1 } << (32 - bits);

    for (int i = 0; i < numSamples; ++i)
    {
        auto v = static_cast<double> (in[i]) * steps;

        if (v != v)
            v = 0.0;

        // A float has 24 significant bits, so v ± 0.5 is exact and truncating it rounds
        // halves away from zero; this is the whole cost of the conversion, so no library call.
        v = juce::jlimit (-steps, steps - 1.0, v);
        out[i] = static_cast<juce::int32> (static_cast<juce::int64> (v + (v < 0.0 ? -0.5 : 0.5)) * shift);
    }
}
} // namespace SampleConversion
