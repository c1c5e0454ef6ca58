// SPDX-License-Identifier: AGPL-3.0-or-later
#include "EditorTexts.h"

#include "plugin/LevelText.h"

#include <cmath>

namespace
{
// Holds the editor's wording in English and Spanish, and turns the balance value into text and
// back. editorText selects a string by identifier and language. formatBalance and parseBalance
// share one notation, C for the centre and L or R with an amount, so displayed text can be typed
// back in. Literals with characters outside ASCII must pass through utf8, because juce::String's
// plain constructor expects ASCII.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

juce::String editorText (EditorText which, bool english)
{
    // There is no default case, so compilers that check enum switches can warn when a new
    // identifier has no text. The empty string after the switch covers values outside the enum.
    switch (which)
    {
        case EditorText::subtitle:
            return english ? "GAIN" : "GANANCIA";
        case EditorText::footer:
            return utf8 (english ? "latency 0 · output true peak 4× (BS.1770)"
                                 : "latencia 0 · true peak 4× (BS.1770) de la salida");
        case EditorText::invLTip:
            return english ? "Inverts the polarity of the left channel" : "Invierte la polaridad del canal izquierdo";
        case EditorText::invRTip:
            return english ? "Inverts the polarity of the right channel" : "Invierte la polaridad del canal derecho";
        case EditorText::monoTip:
            return english ? "Sums to mono: (L + R) / 2 on both sides" : "Suma a mono: (L + R) / 2 por los dos lados";
        case EditorText::trimTip:
            return utf8 (english
                ? "Gain, −24 to +24 dB\nDrag · Shift + drag = fine · double-click = type · Alt + click = 0 dB"
                : "Ganancia, de −24 a +24 dB\nArrastrar · Shift + arrastrar = fino · doble clic = escribir · Alt + clic = 0 dB");
        case EditorText::balanceTip:
            return utf8 (english ? "Balance: lowers the opposite side\nShift + drag = fine · double-click = centre"
                                 : "Balance: baja el lado contrario\nShift + arrastrar = fino · doble clic = centro");
        case EditorText::meterTip:
            return utf8 (english ? "Output true peak and its maximum since the last reset\nClick = reset the maximum"
                                 : "True peak de la salida y su máximo desde el último reinicio\nClic = reiniciar el máximo");
        case EditorText::langCaption:
            // The caption names the language in use, not the one a click would switch to.
            return english ? "EN" : "ES";
        case EditorText::langTip:
            return utf8 (english ? "Language: English (click for Spanish)" : "Idioma: español (pulsa para inglés)");
        case EditorText::tipsTip:
            return english ? "Turns the tips on or off" : "Enciende o apaga las ayudas";
        case EditorText::aboutTip:
            return english ? "About KAVRO" : "Acerca de KAVRO";
        case EditorText::aboutTitle:
            // The same in both languages, so it ignores the flag.
            return "KAVRO 1.1.2";
        case EditorText::aboutMessage:
            // Adjacent literals are joined by the compiler, so the space before each break is
            // needed to keep the words apart.
            return utf8 (english
                ? "Gain utility by Fenrothalume. Free.\n\n±24 dB TRIM, per-channel polarity, balance and mono sum, "
                  "with the output true peak (BS.1770, 4×) so you know where you are. Click the meter to reset the maximum."
                : "Utilidad de ganancia de Fenrothalume. Gratis.\n\nTRIM de ±24 dB, polaridad por canal, balance y suma a mono, "
                  "con el true peak de la salida (BS.1770, 4×) para saber dónde estás. Clic en el medidor para reiniciar el máximo.");
        case EditorText::aboutThemes:
            return english ? "Themes" : "Temas";
        case EditorText::aboutClose:
            return english ? "Close" : "Cerrar";
        case EditorText::invLTitle:
            return english ? "Polarity L" : "Polaridad L";
        case EditorText::invRTitle:
            return english ? "Polarity R" : "Polaridad R";
        case EditorText::langTitle:
            return english ? "Language" : "Idioma";
        case EditorText::tipsTitle:
            return english ? "Tips" : "Ayudas";
        case EditorText::meterTitle:
            return english ? "Output true peak" : "True peak de la salida";
        case EditorText::maximum:
            return utf8 (english ? "maximum" : "máximo");
    }

    return {};
}

namespace FixedText
{
juce::String invLCaption (bool oneChannel)
{
    // The side letter is dropped when there is only one channel to invert.
    return utf8 (oneChannel ? "Ø" : "Ø L");
}

juce::String invRCaption()
{
    return utf8 ("Ø R");
}
} // namespace FixedText

juce::String formatBalance (float value)
{
    // The parameter moves in whole steps; nearbyint rounds halves to even.
    const auto n = (long) std::nearbyint (value);

    // Tested after rounding, so -0.4 shows as C and not as a side with amount 0.
    if (n == 0)
        return "C";

    // The letter replaces the sign: -30 gives "L 30" and 30 gives "R 30".
    return n < 0 ? "L " + juce::String (-n) : "R " + juce::String (n);
}

std::optional<float> parseBalance (const juce::String& typed)
{
    // Upper case lets "l 20" and "c" match the same tests as the displayed form.
    const auto text = typed.trim().toUpperCase();

    if (text == "C")
        return 0.0f;

    // "L n" lowers the right side (negative values), "R n" the left.
    const bool left = text.startsWithChar ('L'), right = text.startsWithChar ('R');
    // Only a leading L or R is cut off: "L 20" leaves "20", while a bare "-20" keeps its sign.
    auto number = (left || right) ? text.substring (1).trim() : text;
    // Gives the number an ASCII minus and a decimal point, so "-12,5" reads as -12.5.
    number = number.replace (juce::String::fromUTF8 ("\xe2\x88\x92"), "-").replaceCharacter (',', '.');

    // getDoubleValue returns 0 for text without a number, so without this test a typing slip, or
    // "L" alone, would centre the balance instead of being rejected.
    if (! number.containsAnyOf ("0123456789"))
        return std::nullopt;

    const auto value = (float) withShortExponent (number).getDoubleValue();

    // NaN compares false with everything and would slip through a range check made by comparison,
    // so it is refused here.
    if (std::isnan (value))
        return std::nullopt;

    // A letter overrides any typed sign: "L 20" and "L -20" both give -20, and "R -20" gives 20.
    // The value is not limited to a range here, so "L 500" gives -500.
    return left ? -std::abs (value) : right ? std::abs (value) : value;
}
