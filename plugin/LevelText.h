// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Every number shown to the user goes through these, so the editor and the mixer view print
// levels the same way: decimal comma, U+2212 for minus, "−∞" below −99 dB, no unit.

/** |value| with the given decimals (halves to even for 0 decimals), "." -> ",", and a "−"
    prefix for negative values that do not print as zero. Never adds a plus sign. */
juce::String formatNumber (double value, int decimals);

/** A linear peak as dB with one decimal, or "−∞" below −99 dB. */
juce::String formatPeakDb (float linearPeak);

/** A trim in dB with one decimal for whole tenths, two otherwise, "+" from 0.005 dB up,
    followed by " dB". */
juce::String formatTrimDb (float dB);

/** The balance value as shown: "C" at the centre, "L n" when the right side is lowered (the
    side that stays at full level is named), "R n" when the left side is. n is the value
    rounded to a whole number, halves to even. */
juce::String formatBalance (float value);

/** A balance as typed or read back: "C" is the centre, "L n" and "R n" the sides as
    formatBalance writes them, and a plain number the value itself ("−12", "7,5"). Not limited
    to the range; nothing for text without a digit that is not "C". */
std::optional<float> parseBalance (const juce::String& typed);
