// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Paints a knob's dial: track arc, value arc, optional tick marks, centre mark,
    body and pointer, in the colours of the current palette.

    proportion: the value's position in its range, 0 … 1. arcColour: colour of the value arc.
    mark: where the value arc starts, 0 … 1 (0.5 = top centre; 0 or less: no mark, the arc
    starts at the beginning of the track). alpha: 1 or more draws at full strength, anything
    below 1 draws the whole dial faded. large: adds eleven tick marks and a wider margin (the
    ticks reach up to 1.8 outside the bounds; nothing is clipped).
*/
void drawDial (juce::Graphics& g, juce::Rectangle<float> bounds, float proportion, juce::Colour arcColour, float mark, float alpha, bool large);

namespace ui
{
using ::drawDial;
} // namespace ui
