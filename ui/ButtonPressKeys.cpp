// SPDX-License-Identifier: AGPL-3.0-or-later
#include "ButtonPressKeys.h"

namespace ui
{
// Turns Space and Return into presses, with isPressKey as the one test for both routes: keyPressed
// listens on framework buttons, pressZone serves controls that pass in a callback.
ButtonPressKeys::ButtonPressKeys() = default;

ButtonPressKeys::~ButtonPressKeys() = default;

bool ButtonPressKeys::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    auto* button = dynamic_cast<juce::Button*> (origin);

    if (button == nullptr || ! isPressKey (key))
        return false;

    // A disabled button does not click, but the key still counts as taken.
    if (button->isEnabled())
        button->triggerClick();

    return true;
}

bool ButtonPressKeys::pressZone (const juce::KeyPress& key, const std::function<void()>& onClick)
{
    if (! isPressKey (key))
        return false;

    if (onClick)
    {
        const auto callback = onClick;
        callback();
    }

    return true;
}

bool ButtonPressKeys::isPressKey (const juce::KeyPress& key)
{
    // Shift is a modifier too, so Shift and Space together do not press.
    return ! key.getModifiers().isAnyModifierKeyDown()
           && (key.getKeyCode() == juce::KeyPress::spaceKey || key.getKeyCode() == juce::KeyPress::returnKey);
}
} // namespace ui
