// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** An invisible rectangle over the meter that calls onClick as soon as the mouse is pressed on
    it, whatever the button or modifier keys. Paints nothing. */
class MeterHit : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    MeterHit();
    ~MeterHit() override;

    void mouseDown (const juce::MouseEvent& e) override;

    /** Space and Return call onClick, as a click does. */
    bool keyPressed (const juce::KeyPress& key) override;

    std::function<void()> onClick;

    /** The levels as read-only text for screen readers; empty when unset. */
    std::function<juce::String()> levelsText;

    /** Read-only text (levelsText) for screen readers, with a press action that calls
        onClick. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterHit)
};
