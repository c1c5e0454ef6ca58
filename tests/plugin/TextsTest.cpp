// SPDX-License-Identifier: AGPL-3.0-or-later
// Every language-dependent text in both languages, byte for byte, and the language type: its
// stored values and the language button's cycle.
#include "plugin/Texts.h"
#include "plugin/UserSettings.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
/** The expected texts are written as UTF-8 bytes, so that no editor or compiler setting can
    turn a special character into a look-alike on both sides at once. */
struct TextRow
{
    // Key of the row: it picks the text to look up and is also what the completeness check
    // collects, so each enumerator needs a row of its own.
    Text which;
    const char* english;
    const char* spanish;
};

// Some literals are split right after an escape because \x takes in every hex digit that follows:
// "\x92" joined to "24" would be read as the one escape \x9224, while the split keeps the last
// byte of the minus sign apart from the digits. Keep such splits wherever a special character is
// followed by 0-9 or a-f.
const TextRow textTable[] {
    { Text::subtitle, "GAIN", "GANANCIA" },
    { Text::footer, "latency 0 \xc2\xb7 output true peak 4\xc3\x97 (BS.1770)", "latencia 0 \xc2\xb7 true peak 4\xc3\x97 (BS.1770) de la salida" },
    { Text::invLTip, "Inverts the polarity of the left channel", "Invierte la polaridad del canal izquierdo" },
    { Text::invRTip, "Inverts the polarity of the right channel", "Invierte la polaridad del canal derecho" },
    { Text::monoTip, "Sums to mono: (L + R) / 2 on both sides", "Suma a mono: (L + R) / 2 por los dos lados" },
    { Text::trimTip,
      "Gain, \xe2\x88\x92"
      "24 to +24 dB\nDrag \xc2\xb7 Shift + drag = fine \xc2\xb7 double-click = type \xc2\xb7 Alt + click = 0 dB",
      "Ganancia, de \xe2\x88\x92"
      "24 a +24 dB\nArrastrar \xc2\xb7 Shift + arrastrar = fino \xc2\xb7 doble clic = escribir \xc2\xb7 Alt + clic = 0 dB" },
    { Text::balanceTip, "Balance: lowers the opposite side\nShift + drag = fine \xc2\xb7 double-click = centre", "Balance: baja el lado contrario\nShift + arrastrar = fino \xc2\xb7 doble clic = centro" },
    { Text::meterTip, "Output true peak and its maximum since the last reset\nClick = reset the maximum", "True peak de la salida y su m\xc3\xa1ximo desde el \xc3\xbaltimo reinicio\nClic = reiniciar el m\xc3\xa1ximo" },
    { Text::langCaption, "EN", "ES" },
    { Text::langTip, "Language: English (click for Spanish)", "Idioma: espa\xc3\xb1ol (pulsa para ingl\xc3\xa9s)" },
    { Text::tipsTip, "Turns the tips on or off", "Enciende o apaga las ayudas" },
    { Text::aboutTip, "About KAVRO", "Acerca de KAVRO" },
    { Text::aboutMessage,
      "Gain utility by Fenrothalume. Free.\n\n\xc2\xb1"
      "24 dB TRIM, per-channel polarity, balance and mono sum, with the "
      "output true peak (BS.1770, 4\xc3\x97) so you know where you are. Click the meter to reset the maximum.",
      "Utilidad de ganancia de Fenrothalume. Gratis.\n\nTRIM de \xc2\xb1"
      "24 dB, polaridad por canal, balance y suma a "
      "mono, con el true peak de la salida (BS.1770, 4\xc3\x97) para saber d\xc3\xb3nde est\xc3\xa1s. Clic en el medidor "
      "para reiniciar el m\xc3\xa1ximo." },
    { Text::aboutThemes, "Themes", "Temas" },
    { Text::aboutClose, "Close", "Cerrar" },
    { Text::invLTitle, "Polarity L", "Polaridad L" },
    { Text::invRTitle, "Polarity R", "Polaridad R" },
    { Text::langTitle, "Language", "Idioma" },
    { Text::tipsTitle, "Tips", "Ayudas" },
    { Text::meterTitle, "Output true peak", "True peak de la salida" },
    { Text::maximum, "maximum", "m\xc3\xa1ximo" },
    { Text::trimName, "Trim", "Trim" },
    { Text::invLName, "Polarity L", "Polaridad L" },
    { Text::invRName, "Polarity R", "Polaridad R" },
    { Text::monoName, "Mono", "Mono" },
    { Text::balanceName, "Balance", "Balance" },
    { Text::fondoLabel, "Background", "Fondo" },
    { Text::panelLabel, "Panel", "Panel" },
    { Text::placaLabel, "Plates", "Placas" },
    { Text::acentoLabel, "Accent", "Acento" },
    { Text::destacadoLabel, "Highlight", "Destacado" },
    { Text::textoLabel, "Text", "Texto" },
    { Text::rotulosLabel, "Labels", "R\xc3\xb3tulos" },
    { Text::secundarioLabel, "Secondary", "Secundario" },
    { Text::builtInTheme, "Turquoise (default)", "Turquesa (de serie)" },
    { Text::myThemes, "My themes", "Mis temas" },
    { Text::newTheme, "New theme from these colours...", "Crear tema con estos colores..." },
    { Text::openThemesFolder, "Open the themes folder", "Abrir la carpeta de temas" },
    { Text::themeEditorTitle, "CUSTOM THEME", "TEMA PROPIO" },
    { Text::themeNameCaption, "NAME", "NOMBRE" },
    { Text::themeNote, "Saved in Documents/Fenrothalume/Temas", "Se guarda en Documentos/Fenrothalume/Temas" },
    { Text::defaultThemeName, "My theme", "Mi tema" },
    { Text::themeSave, "SAVE", "GUARDAR" },
    { Text::themeCancel, "CANCEL", "CANCELAR" },
    { Text::themeFolder, "FOLDER", "CARPETA" },
    { Text::saveFailedTitle, "Theme", "Tema" },
    { Text::saveFailedMessage, "The theme could not be saved.", "No se pudo guardar el tema." },
    { Text::pickerRed, "red", "rojo" },
    { Text::pickerGreen, "green", "verde" },
    { Text::pickerBlue, "blue", "azul" },
    { Text::pickerAlpha, "alpha", "alfa" },
};
} // namespace

// Looks up each row in both languages, then checks that the table leaves no text out, and last
// pins the texts that take no language. The checks are EXPECT, so one run reports every wrong text
// instead of stopping at the first.
TEST (Texts, EveryTextInBothLanguagesByteForByte)
{
    // A set, so that a row entered twice counts once. With three texts and the rows A, A, B its
    // size is 2 and the check below fails, where a plain count of rows would give 3 and hide the
    // missing text.
    std::set<Text> pinned;

    for (const auto& row : textTable)
    {
        pinned.insert (row.which);

        for (const auto language : { Language::english, Language::spanish })
        {
            // Whatever is not English takes the Spanish column, so a third language would need a
            // column of its own as well as a place in the loop's list.
            const auto* expected = language == Language::english ? row.english : row.spanish;
            // EXPECT_STREQ compares the characters up to the terminator; EXPECT_EQ on two const
            // char* would compare addresses.
            EXPECT_STREQ (text (row.which, language).toRawUTF8(), expected)
                << "text " << (int) row.which << (language == Language::english ? " en" : " es");
        }
    }

    // Text::count stands for the number of texts, which holds while the other enumerators run from
    // 0 without gaps and it comes last.
    EXPECT_EQ (pinned.size(), (size_t) Text::count) << "a text without its expected bytes here";

    EXPECT_STREQ (FixedText::aboutTitle().toRawUTF8(), "KAVRO 1.1.2");
    // The flag drops the letter: false gives the sign, a space and L, true the sign alone.
    EXPECT_STREQ (FixedText::invLCaption (false).toRawUTF8(), "\xc3\x98 L");
    EXPECT_STREQ (FixedText::invLCaption (true).toRawUTF8(), "\xc3\x98");
    EXPECT_STREQ (FixedText::invRCaption().toRawUTF8(), "\xc3\x98 R");
    EXPECT_STREQ (FixedText::title, "KAVRO");
    EXPECT_STREQ (FixedText::trim, "TRIM");
    EXPECT_STREQ (FixedText::balance, "BALANCE");
    EXPECT_STREQ (FixedText::truePeak, "TRUE PEAK");
    EXPECT_STREQ (FixedText::peakUnit, " dBTP");
    EXPECT_STREQ (FixedText::mono, "MONO");
    EXPECT_STREQ (FixedText::tips, "?");
}

// Takes as many steps as there are languages, noting each one before moving on, so the starting
// language is counted too. With two languages the walk is English, Spanish, and back to English.
TEST (Texts, TheLanguageButtonVisitsEveryLanguageAndComesBack)
{
    std::set<Language> seen;
    auto language = Language::english;

    for (size_t i = 0; i < languageCycle.size(); ++i)
    {
        seen.insert (language);
        language = nextLanguage (language);
    }

    // Neither of these two checks is enough alone: with four languages, a button that only swapped
    // English and Spanish would still be back at English after four steps, but would have seen two
    // of them.
    EXPECT_EQ (language, Language::english);
    EXPECT_EQ (seen.size(), languageCycle.size());
    EXPECT_EQ (nextLanguage (Language::english), Language::spanish);
    EXPECT_EQ (nextLanguage (Language::spanish), Language::english);
}

TEST (Texts, StoredLanguageValues)
{
    struct Case
    {
        int stored;
        Language language;
    };

    // 1 is English and 0 Spanish, as settings files hold them; anything else reads as Spanish.
    for (const auto& c : { Case { 1, Language::english }, Case { 0, Language::spanish }, Case { 2, Language::spanish }, Case { -1, Language::spanish }, Case { 1000, Language::spanish } })
        EXPECT_EQ (languageFromSetting (c.stored), c.language) << c.stored;

    // The enumerators are themselves the stored numbers, so a cast must survive the way back. If
    // English were numbered 2, it would be read back as Spanish and fail here.
    for (const auto language : languageCycle)
        EXPECT_EQ (languageFromSetting (static_cast<int> (language)), language);
}

// Goes through the process-wide settings object, so the language set last, Spanish, stays in its
// cache until something sets it again or resets the cache.
TEST (Texts, TextWithoutALanguageFollowsTheSettingsAtOnce)
{
    auto& settings = UserSettings::instance();

    // Three steps make both switches happen, Spanish to English and English to Spanish, whichever
    // language was in force before.
    for (const auto language : { Language::spanish, Language::english, Language::spanish })
    {
        settings.setLanguage (language);
        EXPECT_EQ (settings.language(), language);
        EXPECT_EQ (settings.isEnglish(), language == Language::english);
        // Reads the value through a newly opened file object, not the cache. The fallback of -1
        // equals neither stored value, so a key that was not written fails; a fallback of 0 would
        // pass for Spanish.
        EXPECT_EQ (settings.openFile()->getIntValue ("lang", -1), static_cast<int> (language));
        // The subtitle differs between the languages (GAIN, GANANCIA), so a wrong language shows;
        // a text such as trimName is the same in both and would prove nothing.
        EXPECT_EQ (text (Text::subtitle), text (Text::subtitle, language));
    }
}
