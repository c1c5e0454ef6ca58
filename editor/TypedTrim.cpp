// SPDX-License-Identifier: AGPL-3.0-or-later
#include "TypedTrim.h"

#include <cmath>

std::optional<double> parseTypedTrim (const juce::String& typed)
{
    const auto text = typed.replace (juce::String::fromUTF8 ("\xe2\x88\x92"), "-")
                          .replaceCharacter (',', '.')
                          .trim();

    // A number must start here: a sign, then a digit or a point and a digit. The framework's
    // reader would also take "nan" and "inf", and read text without a number as 0.
    int i = 0;

    if (text[i] == '+' || text[i] == '-')
        ++i;

    if (text[i] == '.')
        ++i;

    if (! juce::CharacterFunctions::isDigit (text[i]))
        return std::nullopt;

    const double value = text.getDoubleValue();

    if (std::isnan (value))
        return std::nullopt;

    return value;
}
