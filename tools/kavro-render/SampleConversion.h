// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Integer samples to floats and back, symmetric, so that a file passes unity gain unchanged.

    Integer samples arrive left-justified in 32 bits (whatever the file's depth); both ways
    scale by 2^(N−1), so a sample of up to 24 bits survives the trip through float exactly.
*/
namespace SampleConversion
{
/** Left-justified samples as floats, v / 2^31: exact for depths up to 24 bits. */
void toFloat (const juce::int32* in, float* out, int numSamples) noexcept;

/** Floats as left-justified samples of the given depth (8 to 32 bits): x · 2^(bits−1),
    rounded to the nearest integer (halves away from zero), clamped to the depth's range,
    then shifted up to 32 bits. The inverse of toFloat at that depth; NaN gives 0. */
void toInteger (const float* in, juce::int32* out, int numSamples, int bits) noexcept;
} // namespace SampleConversion
