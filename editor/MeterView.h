// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The output true-peak meter of the main editor: scale, fall-back of the bars, readout and
    the drawing of the column. The editor owns the state (shown levels, areas) and feeds it
    in; these functions keep nothing. Message thread. */
namespace MeterView
{
/** The scale values that carry a label and a tick. */
inline constexpr float scaleMarks[] { 0.0f, -6.0f, -12.0f, -18.0f, -24.0f, -36.0f, -48.0f, -60.0f };

/** Vertical position of a level in the bar area: the top of the meter's scale at its top
    edge, the bottom at its bottom edge, linear in dB; levels outside the scale are drawn at
    its ends. */
float levelY (float dB, juce::Rectangle<float> bars) noexcept;

/** The maximum readout: the peak in dBTP and the unit, e.g. "−6,0 dBTP". */
juce::String readoutText (float maxPeak);

/** Colour of the readout: the alert colour for an overload, else the palette's text colour. */
juce::Colour readoutColour (float maxPeak);

/** Colour of the scale ticks: the plate colour lightened. */
juce::Colour tickColour();

/** Where the column is drawn, in canvas units. */
struct Areas
{
    juce::Rectangle<int> column; // caption, scale, bars and readout; also the click target
    juce::Rectangle<int> bars;
    juce::Rectangle<int> readout;
};

/** Draws the column: caption, scale, one bar per channel (numBars 1 or 2) with its level and
    the −1 dB reference line, and the maximum readout. */
void paint (juce::Graphics& g, const Areas& areas, const float* shownDb, int numBars, float maxPeak);
} // namespace MeterView
