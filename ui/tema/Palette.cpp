// SPDX-License-Identifier: AGPL-3.0-or-later
#include "Palette.h"

#include "plugin/Texts.h"

#include <atomic>

// Looks up colour roles in the role table and holds the one palette in force. New palettes enter
// through setPalette, which swaps the colours only, or applyTheme, which also records the file and
// advances the generation; both force the colours opaque first.
const char* colourRoleKey (ColourRole role) noexcept
{
    return colourRoleTable[static_cast<std::size_t> (role)].key;
}

juce::String colourRoleLabel (ColourRole role, Language language)
{
    return text (colourRoleTable[static_cast<std::size_t> (role)].label, language);
}

Palette Palette::opaque() const noexcept
{
    Palette result;

    for (std::size_t i = 0; i < colours.size(); ++i)
        result.colours[i] = colours[i].withAlpha (static_cast<juce::uint8> (0xff));

    return result;
}

bool Palette::operator== (const Palette& other) const noexcept
{
    // Alpha counts too: 0x800c1112 and 0xff0c1112 differ, so a translucent palette is unequal to
    // its own opaque() copy.
    for (std::size_t i = 0; i < colours.size(); ++i)
        if (colours[i].getARGB() != other.colours[i].getARGB())
            return false;

    return true;
}

namespace ui::tema
{
namespace
{
    /** The one current theme of this loaded copy of the code. Palette and file name are
        touched on the message thread only; the generation is atomic so that any thread may
        read it. */
    struct CurrentTheme
    {
        Palette colours = turquesa();
        juce::String file;
        std::atomic<int> generation { 0 };
    };

    CurrentTheme& current()
    {
        // Built on the first call, so the start-up order of other static objects does not matter.
        static CurrentTheme theme;
        return theme;
    }
} // namespace

Palette turquesa()
{
    Palette p;

    for (const auto& entry : colourRoleTable)
        p[entry.role] = juce::Colour (entry.turquesa);

    return p;
}

const Palette& palette()
{
    // A reference to the live colours: copy it to keep them across a later change.
    return current().colours;
}

juce::Colour colour (ColourRole role)
{
    return current().colours[role];
}

void setPalette (const Palette& newPalette)
{
    current().colours = newPalette.opaque();
}

void applyTheme (const juce::String& fileName, const Palette& newPalette)
{
    auto& theme = current();
    theme.file = fileName;
    theme.colours = newPalette.opaque();
    // Advances even when the same theme is applied again: three calls from the start give 3.
    theme.generation.fetch_add (1);
}

void applyDefaultTheme()
{
    applyTheme ({}, turquesa());
}

juce::String currentThemeFile()
{
    return current().file;
}

int generation()
{
    return current().generation.load();
}

void resetCurrentThemeForTesting()
{
    auto& theme = current();
    theme.colours = turquesa();
    theme.file.clear();
    // A number remembered before the reset can come round again for another palette.
    theme.generation.store (0);
}
} // namespace ui::tema
