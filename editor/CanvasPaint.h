// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "CanvasLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** What the main window paints on its canvas besides the meter, in canvas units and the
    current palette. Each part skips itself when it lies outside the area being painted, so
    the meter's repaints cost nothing else. */
namespace CanvasPaint
{
/** The top band: emblem, title and subtitle (which ends before the language button). */
void topBand (juce::Graphics& g, const CanvasLayout& layout, const juce::Drawable* emblem);

/** The trim dial with its caption, value plate and value. */
void trim (juce::Graphics& g, const CanvasLayout& layout, const juce::AudioParameterFloat& trim);

/** The balance dial with its caption and value, faded on a one-channel insert. */
void balance (juce::Graphics& g, const CanvasLayout& layout, const juce::AudioParameterFloat& balance, bool faded);

/** The footer band and its text. */
void footer (juce::Graphics& g, const CanvasLayout& layout);

/** How strongly a control that does nothing on a one-channel insert is drawn there. */
inline constexpr float dimmedAlpha = 0.35f;
} // namespace CanvasPaint
