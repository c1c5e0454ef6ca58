// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{
/** A key listener for buttons: Space and Return click the focused button the way the framework
    delivers a click (triggerClick), so a toggle switches and its attachment tells the host.
    The framework's buttons take Return only. One instance can serve every button of a window. */
class ButtonPressKeys : public juce::KeyListener
{
public:
    ButtonPressKeys();
    ~ButtonPressKeys() override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    /** Space or Return without a modifier: the keys that press a focused control. */
    static bool isPressKey (const juce::KeyPress& key);

    /** For the plug-in's own click zones: on a press key, calls onClick (through a local copy,
        since it may destroy the zone) and returns true; any other key is not taken. */
    static bool pressZone (const juce::KeyPress& key, const std::function<void()>& onClick);

    JUCE_DECLARE_NON_COPYABLE (ButtonPressKeys)
};
} // namespace ui
