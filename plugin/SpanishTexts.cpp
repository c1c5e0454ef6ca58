// SPDX-License-Identifier: AGPL-3.0-or-later
// The Spanish texts. Written as UTF-8 (this file is UTF-8): "−" is U+2212, "·" U+00B7.
#include "Texts.h"

// Holds the interface's Spanish wording as a compile-time array that pairs each Text identifier
// with a UTF-8 literal. Texts.cpp declares the same table, picks it when the language is Spanish,
// and reads an entry by position without searching for its identifier. This extern declaration has
// to precede the definition: a constexpr variable at namespace scope is otherwise internal to its
// file, and Texts.cpp would not link.
extern const TextTable spanishTexts;

// Entries must follow the order of Text: footer has value 1, so it has to be the second entry. A
// new text therefore goes at the same position here as in the enum. Adjacent literals, as in
// aboutMessage, join into one string, so a piece needs its own trailing space and no comma after
// it.
constexpr TextTable spanishTexts { {
    { Text::subtitle, "GANANCIA" },
    { Text::footer, "latencia 0 · true peak 4× (BS.1770) de la salida" },
    { Text::invLTip, "Invierte la polaridad del canal izquierdo" },
    { Text::invRTip, "Invierte la polaridad del canal derecho" },
    { Text::monoTip, "Suma a mono: (L + R) / 2 por los dos lados" },
    { Text::trimTip, "Ganancia, de −24 a +24 dB\nArrastrar · Shift + arrastrar = fino · doble clic = escribir · Alt + clic = 0 dB" },
    { Text::balanceTip, "Balance: baja el lado contrario\nShift + arrastrar = fino · doble clic = centro" },
    { Text::meterTip, "True peak de la salida y su máximo desde el último reinicio\nClic = reiniciar el máximo" },
    { Text::langCaption, "ES" },
    { Text::langTip, "Idioma: español (pulsa para inglés)" },
    { Text::tipsTip, "Enciende o apaga las ayudas" },
    { Text::aboutTip, "Acerca de KAVRO" },

    { Text::invLTitle, "Polaridad L" },
    { Text::invRTitle, "Polaridad R" },
    { Text::langTitle, "Idioma" },
    { Text::tipsTitle, "Ayudas" },
    { Text::meterTitle, "True peak de la salida" },
    { Text::maximum, "máximo" },

    { Text::aboutMessage, "Utilidad de ganancia de Fenrothalume. Gratis.\n\nTRIM de ±24 dB, polaridad por canal, balance y "
                          "suma a mono, con el true peak de la salida (BS.1770, 4×) para saber dónde estás. Clic en el "
                          "medidor para reiniciar el máximo." },
    { Text::aboutThemes, "Temas" },
    { Text::aboutClose, "Cerrar" },

    { Text::trimName, "Trim" },
    { Text::invLName, "Polaridad L" },
    { Text::invRName, "Polaridad R" },
    { Text::monoName, "Mono" },
    { Text::balanceName, "Balance" },

    { Text::fondoLabel, "Fondo" },
    { Text::panelLabel, "Panel" },
    { Text::placaLabel, "Placas" },
    { Text::acentoLabel, "Acento" },
    { Text::destacadoLabel, "Destacado" },
    { Text::textoLabel, "Texto" },
    { Text::rotulosLabel, "Rótulos" },
    { Text::secundarioLabel, "Secundario" },

    { Text::builtInTheme, "Turquesa (de serie)" },
    { Text::myThemes, "Mis temas" },
    { Text::newTheme, "Crear tema con estos colores..." },
    { Text::openThemesFolder, "Abrir la carpeta de temas" },

    { Text::themeEditorTitle, "TEMA PROPIO" },
    { Text::themeNameCaption, "NOMBRE" },
    { Text::themeNote, "Se guarda en Documentos/Fenrothalume/Temas" },
    { Text::defaultThemeName, "Mi tema" },
    { Text::themeSave, "GUARDAR" },
    { Text::themeCancel, "CANCELAR" },
    { Text::themeFolder, "CARPETA" },
    { Text::saveFailedTitle, "Tema" },
    { Text::saveFailedMessage, "No se pudo guardar el tema." },
    { Text::pickerRed, "rojo" },
    { Text::pickerGreen, "verde" },
    { Text::pickerBlue, "azul" },
    { Text::pickerAlpha, "alfa" },
} };

// Stops the build when position and identifier disagree: with the first two entries swapped, index
// 0 would hold footer, whose value is 1. A missing last entry is caught as well, since the array
// fills it with identifier 0 and a null pointer.
static_assert (isCompleteTable (spanishTexts));
