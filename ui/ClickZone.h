// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "PressZone.h"

namespace ui
{
/** An invisible rectangle that calls onClick when a click is released inside it, whichever
    mouse button it is. Paints nothing; its owner paints what lies beneath. */
class ClickZone : public PressZone
    , public juce::SettableTooltipClient
{
public:
    ClickZone();
    ~ClickZone() override;

    void mouseUp (const juce::MouseEvent& e) override;

    /** A button for screen readers; its press action calls onClick. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickZone)
};
} // namespace ui
