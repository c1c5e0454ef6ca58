// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "ui/tema/Palette.h"

#include <array>
#include <cstddef>

namespace testsupport
{
/** A palette from its colours as ARGB, in ColourRole order: fondo, panel, placa, acento,
    destacado, texto, rotulos, secundario. */
inline Palette paletteOf (const std::array<juce::uint32, numColourRoles>& argb)
{
    Palette p;

    for (std::size_t i = 0; i < argb.size(); ++i)
        p.colours[i] = juce::Colour (argb[i]);

    return p;
}

/** A palette unlike Turquesa in every role, with no two roles alike, so that a test sees which
    role a colour came from. Not the built-in palette on purpose: a colour that matches here
    cannot have come from Turquesa by mistake. */
inline Palette distinctPalette()
{
    return paletteOf ({ 0xff010203u, 0xff111213u, 0xff404142u, 0xffc01020u, 0xff2030c0u, 0xfff0e0d0u, 0xff708090u, 0xff506070u });
}
} // namespace testsupport
