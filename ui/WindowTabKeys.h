// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{
/** Tab and Shift+Tab while a window around a panel (the Standalone application's) holds the
    keyboard focus itself, where the framework's Tab leads nowhere: they enter the panel's
    controls at the first or the last one and call onEnter. Listens to one window at a time,
    the one follow() was last given. Message thread. */
class WindowTabKeys : public juce::KeyListener
{
public:
    WindowTabKeys (juce::Component& panel, std::function<void()> onEnter);
    ~WindowTabKeys() override;

    /** Listens to this window from now on (nullptr: to none). */
    void follow (juce::Component* window);

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

private:
    juce::Component& panel;
    const std::function<void()> onEnter;
    juce::Component::SafePointer<juce::Component> window;

    JUCE_DECLARE_NON_COPYABLE (WindowTabKeys)
};
} // namespace ui
