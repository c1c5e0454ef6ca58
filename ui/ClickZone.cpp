// SPDX-License-Identifier: AGPL-3.0-or-later
#include "ClickZone.h"

#include "ButtonPressKeys.h"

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
    if (onClick && contains (juce::Point<float> (static_cast<float> (e.x), static_cast<float> (e.y))))
    {
        // A local copy: the callback may destroy this zone.
        const auto callback = onClick;
        callback();
    }
}

bool ClickZone::keyPressed (const juce::KeyPress& key)
{
    return ButtonPressKeys::pressZone (key, onClick);
}

std::unique_ptr<juce::AccessibilityHandler> ClickZone::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::button, juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this]
                                                                                        { keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }));
}
} // namespace ui
