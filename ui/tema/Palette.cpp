// SPDX-License-Identifier: AGPL-3.0-or-later
#include "Palette.h"

#include "plugin/Texts.h"

#include <atomic>

const char* colourRoleKey (ColourRole role) noexcept
{
    switch (role)
    {
        case ColourRole::fondo:
            return "fondo";
        case ColourRole::panel:
            return "panel";
        case ColourRole::placa:
            return "placa";
        case ColourRole::acento:
            return "acento";
        case ColourRole::destacado:
            return "destacado";
        case ColourRole::texto:
            return "texto";
        case ColourRole::rotulos:
            return "rotulos";
        case ColourRole::secundario:
            return "secundario";
    }

    return "";
}

juce::String colourRoleLabel (ColourRole role, Language language)
{
    // The labels follow the role order in the text tables.
    static_assert (static_cast<int> (Text::secundarioLabel) - static_cast<int> (Text::fondoLabel) + 1 == numColourRoles);
    const auto first = static_cast<int> (Text::fondoLabel);
    return text (static_cast<Text> (first + static_cast<int> (role)), language);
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
        static CurrentTheme theme;
        return theme;
    }
} // namespace

Palette turquesa()
{
    Palette p;
    p[ColourRole::fondo] = juce::Colour (0xff0c1112u);
    p[ColourRole::panel] = juce::Colour (0xff131a1bu);
    p[ColourRole::placa] = juce::Colour (0xff1f2a2bu);
    p[ColourRole::acento] = juce::Colour (0xff3cc8b4u);
    p[ColourRole::destacado] = juce::Colour (0xffd9c9a3u);
    p[ColourRole::texto] = juce::Colour (0xffe9e4d8u);
    p[ColourRole::rotulos] = juce::Colour (0xff82908fu);
    p[ColourRole::secundario] = juce::Colour (0xff82908fu);
    return p;
}

const Palette& palette()
{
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
    theme.generation.store (0);
}
} // namespace ui::tema
