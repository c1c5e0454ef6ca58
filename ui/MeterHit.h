// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "PressZone.h"

/** An invisible rectangle over the meter that calls onClick as soon as the mouse is pressed on
    it, whatever the button or modifier keys. Paints nothing. */
class MeterHit : public ui::PressZone
    , public juce::SettableTooltipClient
{
public:
    MeterHit();
    ~MeterHit() override;

    void mouseDown (const juce::MouseEvent& e) override;

    /** The levels as read-only text for screen readers; empty when unset. */
    std::function<juce::String()> levelsText;

    /** Read-only text (levelsText) for screen readers, with a press action that calls
        onClick. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterHit)
};
