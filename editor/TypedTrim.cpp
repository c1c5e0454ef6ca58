// SPDX-License-Identifier: AGPL-3.0-or-later
#include "TypedTrim.h"

#include <cmath>

namespace
{
/** The framework's number reader keeps the exponent in an int, which overflows on a long one
    ("1e1555533333333355"). An exponent of more than four significant digits is given to it as
    9999 (same sign), which reads as the same infinity or zero. */
juce::String withShortExponent (const juce::String& text)
{
    auto p = text.getCharPointer();
    int index = 0;
    const auto next = [&] { p.getAndAdvance(); ++index; };

    if (*p == '+' || *p == '-')
        next();

    bool digits = false;

    while (juce::CharacterFunctions::isDigit (*p) || *p == '.')
    {
        digits = digits || *p != '.';
        next();
    }

    if (! digits || (*p != 'e' && *p != 'E'))
        return text;

    next();

    if (*p == '+' || *p == '-')
        next();

    const int exponentStart = index;

    while (*p == '0')
        next();

    int significant = 0;

    while (juce::CharacterFunctions::isDigit (*p))
    {
        ++significant;
        next();
    }

    if (significant <= 4)
        return text;

    return text.substring (0, exponentStart) + "9999" + text.substring (index);
}
} // namespace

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
