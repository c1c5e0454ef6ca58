// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ui
{
/** What the plug-in's own clickable areas share: onClick, pressed by Space and Return as by
    the mouse, and by a screen reader's press action. Subclasses decide which mouse event
    presses them and what they paint. */
class PressZone : public juce::Component
{
public:
    PressZone();
    ~PressZone() override;

    /** Space and Return call onClick, as a click does. */
    bool keyPressed (const juce::KeyPress& key) override;

    std::function<void()> onClick;

protected:
    /** Calls onClick through a local copy: the callback may destroy this zone. */
    void press() const;

    /** An accessibility handler in the given role whose press action is press(). */
    std::unique_ptr<juce::AccessibilityHandler> makeAccessibilityHandler (juce::AccessibilityRole role, juce::AccessibilityHandler::Interfaces interfaces = {});

    JUCE_DECLARE_NON_COPYABLE (PressZone)
};
} // namespace ui
