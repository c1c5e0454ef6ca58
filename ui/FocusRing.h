// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{
/** Line thickness of the keyboard focus ring. */
inline constexpr float focusRingThickness = 1.5f;

/** The keyboard focus ring of the plug-in's windows: a rounded outline in the accent colour
    of the current palette, drawn over the given area (the caller picks how far it lies
    outside or inside the control). */
void paintFocusRing (juce::Graphics& g, juce::Rectangle<float> area);

/** A button with this property set to true draws the focus ring itself, just inside its
    edge, while it has the keyboard focus: for the message boxes, whose buttons no window of
    ours watches. */
inline constexpr const char* ringWhenFocusedProperty = "ringWhenFocused";
} // namespace ui
