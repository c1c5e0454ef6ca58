// SPDX-License-Identifier: AGPL-3.0-or-later
// The English texts. Written as UTF-8 (this file is UTF-8): "−" is U+2212, "·" U+00B7.
#include "Texts.h"

// Holds the English wording as one compile-time table that pairs each Text key with its string,
// covering editor labels, tips, dialogs, theme and colour picker texts and parameter names. The
// declaration comes before the definition because a constexpr object at namespace scope has
// internal linkage by default; declared extern first, the table can be linked from other source
// files.
extern const TextTable englishTexts;

// Adjacent literals join into one string, so the trailing space inside each quoted piece of
// aboutMessage keeps words apart: "mono sum, " followed by "with". A title and a name with the
// same wording, such as invLTitle and invLName, are separate entries and can change independently.
// The parameter definitions take the Name keys, so those strings reach the host as well.
constexpr TextTable englishTexts { {
    { Text::subtitle, "GAIN" },
    { Text::footer, "latency 0 · output true peak 4× (BS.1770)" },
    { Text::invLTip, "Inverts the polarity of the left channel" },
    { Text::invRTip, "Inverts the polarity of the right channel" },
    { Text::monoTip, "Sums to mono: (L + R) / 2 on both sides" },
    { Text::trimTip, "Gain, −24 to +24 dB\nDrag · Shift + drag = fine · double-click = type · Alt + click = 0 dB" },
    { Text::balanceTip, "Balance: lowers the opposite side\nShift + drag = fine · double-click = centre" },
    { Text::meterTip, "Output true peak and its maximum since the last reset\nClick = reset the maximum" },
    { Text::langCaption, "EN" },
    { Text::langTip, "Language: English (click for Spanish)" },
    { Text::tipsTip, "Turns the tips on or off" },
    { Text::aboutTip, "About KAVRO" },

    { Text::invLTitle, "Polarity L" },
    { Text::invRTitle, "Polarity R" },
    { Text::langTitle, "Language" },
    { Text::tipsTitle, "Tips" },
    { Text::meterTitle, "Output true peak" },
    { Text::maximum, "maximum" },

    { Text::aboutMessage, "Gain utility by Fenrothalume. Free.\n\n±24 dB TRIM, per-channel polarity, balance and mono sum, "
                          "with the output true peak (BS.1770, 4×) so you know where you are. Click the meter to reset "
                          "the maximum." },
    { Text::aboutThemes, "Themes" },
    { Text::aboutClose, "Close" },

    { Text::trimName, "Trim" },
    { Text::invLName, "Polarity L" },
    { Text::invRName, "Polarity R" },
    { Text::monoName, "Mono" },
    { Text::balanceName, "Balance" },

    { Text::fondoLabel, "Background" },
    { Text::panelLabel, "Panel" },
    { Text::placaLabel, "Plates" },
    { Text::acentoLabel, "Accent" },
    { Text::destacadoLabel, "Highlight" },
    { Text::textoLabel, "Text" },
    { Text::rotulosLabel, "Labels" },
    { Text::secundarioLabel, "Secondary" },

    { Text::builtInTheme, "Turquoise (default)" },
    { Text::myThemes, "My themes" },
    { Text::newTheme, "New theme from these colours..." },
    { Text::openThemesFolder, "Open the themes folder" },

    { Text::themeEditorTitle, "CUSTOM THEME" },
    { Text::themeNameCaption, "NAME" },
    { Text::themeNote, "Saved in Documents/Fenrothalume/Temas" },
    { Text::defaultThemeName, "My theme" },
    { Text::themeSave, "SAVE" },
    { Text::themeCancel, "CANCEL" },
    { Text::themeFolder, "FOLDER" },
    { Text::saveFailedTitle, "Theme" },
    { Text::saveFailedMessage, "The theme could not be saved." },
    { Text::pickerRed, "red" },
    { Text::pickerGreen, "green" },
    { Text::pickerBlue, "blue" },
    { Text::pickerAlpha, "alpha" },
} };

// Evaluated by the compiler, which is why the table must stay constexpr; a table that
// isCompleteTable rejects stops the build.
static_assert (isCompleteTable (englishTexts));
