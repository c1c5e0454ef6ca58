// SPDX-License-Identifier: AGPL-3.0-or-later
#include "NumberReading.h"

juce::String withShortExponent (const juce::String& numberText)
{
    // The same prefix the framework's reader takes: white space, a sign, digits with at most
    // one point, then "e" or "E", a sign and the exponent's digits.
    auto p = numberText.getCharPointer();
    int index = 0;
    const auto next = [&]
    { p.getAndAdvance(); ++index; };

    while (juce::CharacterFunctions::isWhitespace (*p))
        next();

    if (*p == '+' || *p == '-')
        next();

    bool digits = false, point = false;

    for (;; next())
    {
        if (juce::CharacterFunctions::isDigit (*p))
            digits = true;
        else if (*p == '.' && ! point)
            point = true;
        else
            break;
    }

    if (! digits || (*p != 'e' && *p != 'E'))
        return numberText;

    next();

    if (*p == '+' || *p == '-')
        next();

    while (*p == '0')
        next();

    const int exponentStart = index;

    while (juce::CharacterFunctions::isDigit (*p))
        next();

    // Nine digits fit the int, and so does their sum with the digits a long mantissa adds.
    if (index - exponentStart <= 9)
        return numberText;

    return numberText.substring (0, exponentStart) + "999999999" + numberText.substring (index);
}
