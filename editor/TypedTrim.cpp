// SPDX-License-Identifier: AGPL-3.0-or-later
#include "TypedTrim.h"

#include "plugin/NumberReading.h"

#include <cmath>

std::optional<double> parseTypedTrim (const juce::String& typed)
{
    const auto text = typed.replace (juce::String::fromUTF8 ("\xe2\x88\x92"), "-")
                          .replaceCharacter (',', '.')
                          .trim();

    // Text without a digit is stray typing: nothing happens. Text with a digit sets the
    // number at its start, which is 0 when there is none ("x5").
    if (! text.containsAnyOf ("0123456789"))
        return std::nullopt;

    // The framework's reader also takes "nan": never let that reach the parameter.
    const double value = withShortExponent (text).getDoubleValue();

    if (std::isnan (value))
        return std::nullopt;

    return value;
}
