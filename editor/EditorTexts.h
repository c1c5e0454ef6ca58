// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The language-dependent texts of the main editor and its About box. Each is picked at the
    moment it is shown, from the language that UserSettings reports then; nothing keeps a
    copy of the language. */
enum class EditorText
{
    subtitle,
    footer,
    invLTip,
    invRTip,
    monoTip,
    trimTip,
    balanceTip,
    meterTip,
    langCaption,
    langTip,
    tipsTip,
    aboutTip,
    aboutTitle,
    aboutMessage,
    aboutThemes,
    aboutClose,
    invLTitle,
    invRTitle,
    langTitle,
    tipsTitle,
    meterTitle,
    maximum
};

/** The text in English or in Spanish. */
juce::String editorText (EditorText which, bool english);

/** Texts that are the same in both languages. */
namespace FixedText
{
inline constexpr const char* title = "KAVRO";
inline constexpr const char* trim = "TRIM";
inline constexpr const char* balance = "BALANCE";
inline constexpr const char* truePeak = "TRUE PEAK";
inline constexpr const char* peakUnit = " dBTP";
inline constexpr const char* mono = "MONO";
inline constexpr const char* tips = "?";

/** Captions of the polarity buttons: "Ø L" and "Ø R", or "Ø" alone on a one-channel insert. */
juce::String invLCaption (bool oneChannel);
juce::String invRCaption();
} // namespace FixedText

/** The balance value as shown: "C" at the centre, "L n" when the right side is lowered (the
    side that stays at full level is named), "R n" when the left side is. n is the value
    rounded to a whole number, halves to even. */
juce::String formatBalance (float value);

/** A balance as typed or read back: "C" is the centre, "L n" and "R n" the sides as
    formatBalance writes them, and a plain number the value itself ("−12", "7,5"). Not limited
    to the range; nothing for text without a digit that is not "C". */
std::optional<float> parseBalance (const juce::String& typed);
