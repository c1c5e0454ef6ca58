// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "ui/tema/Palette.h"

namespace testsupport
{
/** A palette unlike Turquesa in every role, with no two roles alike, so that a test sees which
    role a colour came from. */
inline Palette distinctPalette()
{
    Palette p;
    p[ColourRole::fondo] = juce::Colour (0xff010203u);
    p[ColourRole::panel] = juce::Colour (0xff111213u);
    p[ColourRole::placa] = juce::Colour (0xff404142u);
    p[ColourRole::acento] = juce::Colour (0xffc01020u);
    p[ColourRole::destacado] = juce::Colour (0xff2030c0u);
    p[ColourRole::texto] = juce::Colour (0xfff0e0d0u);
    p[ColourRole::rotulos] = juce::Colour (0xff708090u);
    p[ColourRole::secundario] = juce::Colour (0xff506070u);
    return p;
}
} // namespace testsupport
