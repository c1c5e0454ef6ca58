// SPDX-License-Identifier: AGPL-3.0-or-later
#include "LevelText.h"

#include "NumberReading.h"

#include "dsp/MeterModel.h"

#include <cmath>

namespace
{
const juce::String minusSign { juce::CharPointer_UTF8 ("\xe2\x88\x92") };
const juce::String minusInfinity { juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e") };
} // namespace

juce::String formatNumber (double value, int decimals)
{
    // Whatever would round to zero becomes exactly zero, so no minus is printed: with one decimal
    // the limit is 0.05, and -0.04 gives "0,0".
    if (std::abs (value) < 0.5 * std::pow (10.0, -decimals))
        value = 0.0;

    const double magnitude = std::abs (value);
    juce::String text;

    if (decimals > 0)
        text = juce::String (magnitude, decimals);
    else
        text = juce::String ((juce::int64) std::nearbyint (magnitude)); // default mode: halves to even

    text = text.replaceCharacter ('.', ',');
    return value < 0.0 ? minusSign + text : text;
}

juce::String formatPeakDb (float linearPeak)
{
    const float dB = MeterModel::toDb (linearPeak);

    // Compares before rounding, so -99.04 dB already shows as minus infinity, not as "−99,0".
    if (dB < -99.0f)
        return minusInfinity;

    return formatNumber ((double) dB, 1);
}

juce::String formatTrimDb (float dB)
{
    const float tenths = dB * 10.0f;
    // The tolerance absorbs float error in the multiplication. 3.5 dB is 35 tenths and prints
    // "+3,5 dB"; 3.25 dB is 32.5 tenths and needs two decimals.
    const int decimals = std::abs (tenths - std::round (tenths)) > 0.001f ? 2 : 1;
    const auto text = formatNumber ((double) dB, decimals);
    return (dB >= 0.005f ? "+" + text : text) + " dB";
}

juce::String formatBalance (float value)
{
    // The parameter moves in whole steps; nearbyint rounds halves to even.
    const auto n = (long) std::nearbyint (value);

    // Tested after rounding, so -0.4 reads "C" and never "L 0".
    if (n == 0)
        return "C";

    return n < 0 ? "L " + juce::String (-n) : "R " + juce::String (n);
}

std::optional<float> parseBalance (const juce::String& typed)
{
    const auto text = typed.trim().toUpperCase();

    if (text == "C")
        return 0.0f;

    // "L n" lowers the right side (negative values), "R n" the left.
    const bool left = text.startsWithChar ('L'), right = text.startsWithChar ('R');
    auto number = (left || right) ? text.substring (1).trim() : text;
    // Undoes formatNumber's typography for the number reader: "−7,5" becomes "-7.5".
    number = number.replace (minusSign, "-").replaceCharacter (',', '.');

    // The reader returns 0 for text without a number, so a lone "L" would otherwise pass as the
    // centre.
    if (! number.containsAnyOf ("0123456789"))
        return std::nullopt;

    const auto value = (float) withShortExponent (number).getDoubleValue();

    if (std::isnan (value))
        return std::nullopt;

    // A side letter overrides any typed sign: "L 12" and "L -12" both give -12.
    return left ? -std::abs (value) : right ? std::abs (value)
                                            : value;
}
