// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "plugin/Texts.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstddef>

/** The eight colour roles, in their fixed order: the order of a palette's entries, of the
    attributes in a theme file and of the theme editor's swatches. */
enum class ColourRole : int
{
    fondo = 0,
    panel,
    placa,
    acento,
    destacado,
    texto,
    rotulos,
    secundario
};

/** What a role is besides its value: its key in theme files, the label the theme editor
    shows for it, and its colour in the built-in palette, Turquesa. */
struct ColourRoleEntry
{
    ColourRole role;
    const char* key;
    Text label;
    juce::uint32 turquesa;
};

/** Every role, in ColourRole order. A new role is a value of ColourRole, a row here and its
    label in the text tables. */
inline constexpr std::array colourRoleTable {
    ColourRoleEntry { ColourRole::fondo, "fondo", Text::fondoLabel, 0xff0c1112u },
    ColourRoleEntry { ColourRole::panel, "panel", Text::panelLabel, 0xff131a1bu },
    ColourRoleEntry { ColourRole::placa, "placa", Text::placaLabel, 0xff1f2a2bu },
    ColourRoleEntry { ColourRole::acento, "acento", Text::acentoLabel, 0xff3cc8b4u },
    ColourRoleEntry { ColourRole::destacado, "destacado", Text::destacadoLabel, 0xffd9c9a3u },
    ColourRoleEntry { ColourRole::texto, "texto", Text::textoLabel, 0xffe9e4d8u },
    ColourRoleEntry { ColourRole::rotulos, "rotulos", Text::rotulosLabel, 0xff82908fu },
    ColourRoleEntry { ColourRole::secundario, "secundario", Text::secundarioLabel, 0xff82908fu },
};

inline constexpr int numColourRoles = static_cast<int> (colourRoleTable.size());

/** Every role in ColourRole order. */
inline constexpr auto allColourRoles = []
{
    std::array<ColourRole, colourRoleTable.size()> roles {};

    for (std::size_t i = 0; i < roles.size(); ++i)
        roles[i] = colourRoleTable[i].role;

    return roles;
}();

/** Whether the table's rows stand in ColourRole order, so that a role indexes its row. */
constexpr bool colourRoleTableInOrder() noexcept
{
    for (std::size_t i = 0; i < colourRoleTable.size(); ++i)
        if (static_cast<std::size_t> (colourRoleTable[i].role) != i)
            return false;

    return true;
}

static_assert (colourRoleTableInOrder());

/** The role's key, as used for the attributes of theme files ("fondo" … "secundario"). */
const char* colourRoleKey (ColourRole role) noexcept;

/** The role's label as the theme editor shows it, in the given language. */
juce::String colourRoleLabel (ColourRole role, Language language);

/** Eight colours, one per ColourRole, indexed by the role. A palette that is in force holds
    opaque colours only: whatever enters the current palette has its alpha forced to 0xFF. */
struct Palette
{
    std::array<juce::Colour, numColourRoles> colours {};

    juce::Colour& operator[] (ColourRole role) noexcept { return colours[index (role)]; }
    const juce::Colour& operator[] (ColourRole role) const noexcept { return colours[index (role)]; }

    /** The same palette with every alpha forced to 0xFF. */
    Palette opaque() const noexcept;

    bool operator== (const Palette& other) const noexcept;
    bool operator!= (const Palette& other) const noexcept { return ! operator== (other); }

private:
    static std::size_t index (ColourRole role) noexcept { return static_cast<std::size_t> (role); }
};

namespace ui::tema
{
/** The fixed alert colour for true-peak levels above 0 dBTP. Not a role, never themed. */
inline const juce::Colour alerta { 0xffff6a4du };

/** The built-in palette, Turquesa. */
Palette turquesa();

/** The process-wide current palette (message thread). Turquesa until a theme is applied. */
const Palette& palette();

/** One colour of the current palette. */
juce::Colour colour (ColourRole role);

/** Replaces the current palette (alpha forced to 0xFF); the current theme file and the
    generation stay as they are. The theme editor's live preview uses this. */
void setPalette (const Palette& newPalette);

/** Sets the current theme file, replaces the current palette (alpha forced to 0xFF) and
    advances the generation by one, in this order. */
void applyTheme (const juce::String& fileName, const Palette& newPalette);

/** applyTheme with an empty file name and Turquesa. */
void applyDefaultTheme();

/** The file name (with extension, no folder) of the user theme in force; empty for Turquesa. */
juce::String currentThemeFile();

/** Advanced by one each time a theme is applied; 0 = nothing applied in this process yet. */
int generation();

/** Test only: puts the current theme back to its initial state (Turquesa, no file,
    generation 0), as if the process had just started. A hook, not a seam: the current theme
    is one per process by design, so a test can only start afresh by resetting it. */
void resetCurrentThemeForTesting();
} // namespace ui::tema
