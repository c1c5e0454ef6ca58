// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "Identity.h"
#include "Language.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

/** Every text the user reads that depends on the language. Each language has one table with
    an entry for each of these (SpanishTexts.cpp, EnglishTexts.cpp); a text is picked at the
    moment it is shown, in the language of that moment. */
enum class Text
{
    // Main window: painted texts and tooltips.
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

    // Main window: names for screen readers, where the caption is no name.
    invLTitle,
    invRTitle,
    langTitle,
    tipsTitle,
    meterTitle,
    maximum,

    // About window.
    aboutMessage,
    aboutThemes,
    aboutClose,

    // Host parameter names.
    trimName,
    invLName,
    invRName,
    monoName,
    balanceName,

    // Colour roles, in role order.
    fondoLabel,
    panelLabel,
    placaLabel,
    acentoLabel,
    destacadoLabel,
    textoLabel,
    rotulosLabel,
    secundarioLabel,

    // Theme menu.
    builtInTheme,
    myThemes,
    newTheme,
    openThemesFolder,

    // Theme editor.
    themeEditorTitle,
    themeNameCaption,
    themeNote,
    defaultThemeName,
    themeSave,
    themeCancel,
    themeFolder,
    saveFailedTitle,
    saveFailedMessage,
    pickerRed,
    pickerGreen,
    pickerBlue,
    pickerAlpha,

    count
};

/** One entry of a language's table: which text, and its UTF-8 bytes. */
struct TextEntry
{
    Text id;
    const char* utf8;
};

using TextTable = std::array<TextEntry, static_cast<std::size_t> (Text::count)>;

/** Whether a table holds every text once, in the order of Text, so that a table can be read
    by index and a forgotten or misplaced entry stops the build. */
constexpr bool isCompleteTable (const TextTable& table) noexcept
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<std::size_t> (table[i].id) != i || table[i].utf8 == nullptr)
            return false;

    return true;
}

/** The text in the given language. */
juce::String text (Text which, Language language);

/** The text in the language in force now (UserSettings). */
juce::String text (Text which);

/** Texts that are the same in every language. */
namespace FixedText
{
inline constexpr const char* title = Identity::name;
inline constexpr const char* trim = "TRIM";
inline constexpr const char* balance = "BALANCE";
inline constexpr const char* truePeak = "TRUE PEAK";
inline constexpr const char* peakUnit = " dBTP";
inline constexpr const char* mono = "MONO";
inline constexpr const char* tips = "?";

/** The About window's title: the name and the version. */
juce::String aboutTitle();

/** Captions of the polarity buttons: "Ø L" and "Ø R", or "Ø" alone on a one-channel insert. */
juce::String invLCaption (bool oneChannel);
juce::String invRCaption();
} // namespace FixedText
