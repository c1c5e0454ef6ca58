// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "MeterView.h"

#include <juce_graphics/juce_graphics.h>

/** Where everything lies on the main window's canvas, in canvas units. The canvas never
    changes size (the window scales it), so the layout is worked out once. */
struct CanvasLayout
{
    static constexpr int width = 500;
    static constexpr int height = 300;

    CanvasLayout();

    juce::Rectangle<int> topBand, footer;
    juce::Rectangle<int> aboutZone, langButton, tipsButton;
    juce::Rectangle<int> trimKnob, trimValue, trimPlate;
    juce::Rectangle<int> balanceKnob, balanceValue;
    juce::Rectangle<int> invLButton, invRButton, monoButton;
    MeterView::Areas meter;
};
