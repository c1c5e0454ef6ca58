// SPDX-License-Identifier: AGPL-3.0-or-later
#include "PressZone.h"

#include "ButtonPressKeys.h"

namespace ui
{
// Brings key presses and the screen reader's press action to the one onClick callback, which
// subclasses reach through press().
PressZone::PressZone() = default;
PressZone::~PressZone() = default;

bool PressZone::keyPressed (const juce::KeyPress& key)
{
    return ButtonPressKeys::pressZone (key, onClick);
}

void PressZone::press() const
{
    if (const auto callback = onClick)
        callback();
}

std::unique_ptr<juce::AccessibilityHandler> PressZone::makeAccessibilityHandler (juce::AccessibilityRole role, juce::AccessibilityHandler::Interfaces interfaces)
{
    // The action keeps a plain pointer to this zone, so the handler must not outlive it. Going
    // through press() gives it the same local copy of the callback.
    return std::make_unique<juce::AccessibilityHandler> (*this, role, juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this]
                                                                                                              { press(); }),
                                                         std::move (interfaces));
}
} // namespace ui
