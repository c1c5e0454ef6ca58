// SPDX-License-Identifier: AGPL-3.0-or-later
// Palette, built-in theme and the process-wide current theme.
#include "support/UiTestSupport.h"

using namespace uitest;

namespace
{
// Taken while the test binary's globals are initialised, before main and before any test
// can have applied a theme.
const int generationAtStartup = ui::tema::generation();
// Copied into a juce::String now, so a theme applied by a later test cannot change what the
// start-up test compares.
const juce::String themeFileAtStartup = ui::tema::currentThemeFile();
const Palette paletteAtStartup = ui::tema::palette();

} // namespace

// Its tests count generations from 0 and expect Turquesa at the start, so each one depends on the
// theme state being fresh when it begins.
class PaletteAndTheme : public FreshUser
{
};

// A plain TEST without the fixture, and it reads only the constants saved above. The result is
// therefore the same whichever tests ran before it.
TEST (PaletteAtStartup, TurquesaAndGenerationZeroBeforeAnyThemeIsApplied)
{
    EXPECT_EQ (generationAtStartup, 0);
    EXPECT_TRUE (themeFileAtStartup.isEmpty());
    EXPECT_EQ (paletteAtStartup, ui::tema::turquesa());
}

TEST_F (PaletteAndTheme, TurquesaColoursKeysAndLabels)
{
    struct Row
    {
        // Rows must stand in the order of the enum, one for each role, because the loop below uses
        // the row index as the role number.
        ColourRole role;
        const char* key;
        const char* spanish;
        const char* english;
        juce::uint32 turquesa;
    };

    // The shipped colours written out rather than read from turquesa(): this table is what
    // they must be, independently of the code that makes them.
    const Row rows[] = {
        { ColourRole::fondo, "fondo", "Fondo", "Background", 0xff0c1112 },
        { ColourRole::panel, "panel", "Panel", "Panel", 0xff131a1b },
        { ColourRole::placa, "placa", "Placas", "Plates", 0xff1f2a2b },
        { ColourRole::acento, "acento", "Acento", "Accent", 0xff3cc8b4 },
        { ColourRole::destacado, "destacado", "Destacado", "Highlight", 0xffd9c9a3 },
        { ColourRole::texto, "texto", "Texto", "Text", 0xffe9e4d8 },
        { ColourRole::rotulos, "rotulos", "R\xc3\xb3tulos", "Labels", 0xff82908f },
        { ColourRole::secundario, "secundario", "Secundario", "Secondary", 0xff82908f },
    };

    const auto t = ui::tema::turquesa();

    for (int i = 0; i < numColourRoles; ++i)
    {
        const auto& r = rows[i];
        SCOPED_TRACE (r.key);
        // Pins the numeric value of each role: texto, for example, must be 5. Code that indexes
        // colours by number relies on this order.
        EXPECT_EQ (static_cast<int> (r.role), i);
        EXPECT_EQ (allColourRoles[(size_t) i], r.role);
        EXPECT_STREQ (colourRoleKey (r.role), r.key);
        // The Spanish label goes through CharPointer_UTF8 because "Rótulos" is stored as UTF-8
        // bytes; the English labels are plain ASCII.
        EXPECT_EQ (colourRoleLabel (r.role, Language::spanish), juce::String (juce::CharPointer_UTF8 (r.spanish)));
        EXPECT_EQ (colourRoleLabel (r.role, Language::english), juce::String (r.english));
        EXPECT_EQ (t[r.role].getARGB(), r.turquesa);
        // The same colour read through the theme in force, which shows that the fixture starts in
        // Turquesa.
        EXPECT_EQ (ui::tema::colour (r.role).getARGB(), r.turquesa);
    }

    // Two roles, one colour in Turquesa.
    EXPECT_EQ (t[ColourRole::rotulos], t[ColourRole::secundario]);
    // The alert colour is a value of its own, outside the roles of the palette.
    EXPECT_EQ (ui::tema::alerta.getARGB(), 0xffff6a4du);
}

TEST_F (PaletteAndTheme, ApplyDefaultThemeAdvancesTheGenerationEvenWhenTurquesaIsInForce)
{
    // The counts below are absolute, so the test stops here if something has already applied a
    // theme.
    ASSERT_EQ (ui::tema::generation(), 0);
    ASSERT_EQ (ui::tema::palette(), ui::tema::turquesa());

    ui::tema::applyDefaultTheme();
    EXPECT_EQ (ui::tema::generation(), 1);
    EXPECT_EQ (ui::tema::palette(), ui::tema::turquesa());
    EXPECT_TRUE (ui::tema::currentThemeFile().isEmpty());

    // A second call changes no colour and still counts, giving 2: the generation counts
    // applications, not differences.
    ui::tema::applyDefaultTheme();
    EXPECT_EQ (ui::tema::generation(), 2);
}

TEST_F (PaletteAndTheme, ApplyThemeSetsFileAndPaletteAndAdvancesTheGeneration)
{
    const auto p = distinctPalette();
    ui::tema::applyTheme ("Mi tema.frtema", p);

    EXPECT_EQ (ui::tema::currentThemeFile(), "Mi tema.frtema");
    EXPECT_EQ (ui::tema::palette(), p);
    EXPECT_EQ (ui::tema::generation(), 1);

    for (const auto role : allColourRoles)
        EXPECT_EQ (ui::tema::colour (role), p[role]);

    // Back to the default: empty file name, Turquesa, one more generation.
    ui::tema::applyDefaultTheme();
    EXPECT_TRUE (ui::tema::currentThemeFile().isEmpty());
    EXPECT_EQ (ui::tema::palette(), ui::tema::turquesa());
    EXPECT_EQ (ui::tema::generation(), 2);
}

TEST_F (PaletteAndTheme, SetPaletteLeavesGenerationAndThemeFileAlone)
{
    ui::tema::applyTheme ("a.frtema", ui::tema::turquesa());
    // Applying a theme moves the generation from 0 to 1; setPalette below must leave it at that 1.
    ASSERT_EQ (ui::tema::generation(), 1);

    const auto p = distinctPalette();
    // If both palettes were equal, the check after setPalette would pass even if the call did
    // nothing.
    ASSERT_NE (p, ui::tema::palette());
    ui::tema::setPalette (p);

    EXPECT_EQ (ui::tema::palette(), p);
    EXPECT_EQ (ui::tema::generation(), 1);
    EXPECT_EQ (ui::tema::currentThemeFile(), "a.frtema");
}

TEST_F (PaletteAndTheme, ColoursEnteringThePaletteAreMadeOpaque)
{
    auto p = distinctPalette();
    // Alpha 0x20 must become 0xff with red, green and blue untouched: 0x203cc8b4 turns into
    // 0xff3cc8b4.
    p[ColourRole::acento] = juce::Colour (0x203cc8b4u);
    // Even a fully transparent colour keeps its components, so 0x00e9e4d8 enters as 0xffe9e4d8 and
    // not as black.
    p[ColourRole::texto] = juce::Colour (0x00e9e4d8u);

    ui::tema::setPalette (p);
    EXPECT_EQ (ui::tema::colour (ColourRole::acento).getARGB(), 0xff3cc8b4u);
    EXPECT_EQ (ui::tema::colour (ColourRole::texto).getARGB(), 0xffe9e4d8u);

    // The local palette still holds the translucent colours, so applyTheme has to make them opaque
    // by itself.
    ui::tema::applyTheme ("x.frtema", p);
    EXPECT_EQ (ui::tema::colour (ColourRole::acento).getARGB(), 0xff3cc8b4u);

    for (const auto role : allColourRoles)
        EXPECT_TRUE (ui::tema::colour (role).isOpaque());
}

TEST_F (PaletteAndTheme, LabelsAndSecondaryTextAreIndependentRoles)
{
    auto p = ui::tema::turquesa();
    // Both roles start as 0xff82908f. Changing one shows that neither is derived from the other.
    p[ColourRole::secundario] = juce::Colour (0xff112233u);
    ui::tema::applyTheme ("apart.frtema", p);

    EXPECT_EQ (ui::tema::colour (ColourRole::rotulos).getARGB(), 0xff82908fu);
    EXPECT_EQ (ui::tema::colour (ColourRole::secundario).getARGB(), 0xff112233u);
}
