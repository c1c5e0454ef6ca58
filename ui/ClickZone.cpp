// SPDX-License-Identifier: AGPL-3.0-or-later
#include "ClickZone.h"

namespace ui
{
ClickZone::ClickZone()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // Reached by Tab but never by a click, so the mouse leaves the focus where it was.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

ClickZone::~ClickZone() = default;

void ClickZone::mouseUp (const juce::MouseEvent& e)
{
    if (contains (juce::Point<float> (static_cast<float> (e.x), static_cast<float> (e.y))))
        press();
}

std::unique_ptr<juce::AccessibilityHandler> ClickZone::createAccessibilityHandler()
{
    return makeAccessibilityHandler (juce::AccessibilityRole::button);
}
} // namespace ui
