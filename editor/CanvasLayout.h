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

    /** The place of switch number index (from 0) of count in the row of switches: equal
        widths 6 units apart, the last taking what rounding leaves. */
    juce::Rectangle<int> switchButton (int index, int count) const;

    juce::Rectangle<int> topBand, footer;
    juce::Rectangle<int> aboutZone, langButton, tipsButton;
    juce::Rectangle<int> trimKnob, trimValueArea, trimPlate;
    juce::Rectangle<int> balanceKnob, balanceValueArea;
    juce::Rectangle<int> switchRow;
    juce::Rectangle<int> meterArea, barArea, readoutArea;

    /** The meter's areas as its painter takes them. */
    MeterView::Areas meterAreas() const { return { meterArea, barArea, readoutArea }; }
};
