// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Floats back to integer samples, the inverse of reading them: libsndfile reads integers of
    N bits as v / 2^(N−1), and this writes x · 2^(N−1), so a sample of up to 24 bits survives
    the trip through float exactly and a file passes unity gain unchanged.
*/
namespace SampleConversion
{
/** Floats as left-justified samples of the given depth (8 to 32 bits): x · 2^(bits−1),
    rounded to the nearest integer (halves away from zero), clamped to the depth's range,
    then shifted up to 32 bits, as libsndfile takes them. NaN gives 0. */
void toInteger (const float* in, juce::int32* out, int numSamples, int bits) noexcept;
} // namespace SampleConversion
