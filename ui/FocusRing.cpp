// SPDX-License-Identifier: AGPL-3.0-or-later
#include "FocusRing.h"

#include "ui/tema/Palette.h"

namespace ui
{
// The line is centred on the edge of area, so 0.75 of it lies outside.
void paintFocusRing (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (tema::colour (ColourRole::acento));
    g.drawRoundedRectangle (area, 5.0f, focusRingThickness);
}
} // namespace ui
