// SPDX-License-Identifier: AGPL-3.0-or-later
#include "WindowTabKeys.h"

namespace ui
{
WindowTabKeys::WindowTabKeys (juce::Component& panelToEnter, std::function<void()> onEnterFn)
    : panel (panelToEnter)
    , onEnter (std::move (onEnterFn))
{
}

WindowTabKeys::~WindowTabKeys()
{
    follow (nullptr);
}

void WindowTabKeys::follow (juce::Component* newWindow)
{
    if (newWindow == window.getComponent())
        return;

    if (window != nullptr)
        window->removeKeyListener (this);

    window = newWindow;

    if (newWindow != nullptr)
        newWindow->addKeyListener (this);
}

bool WindowTabKeys::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    const auto mods = key.getModifiers();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // Only while the focus rests on the window itself (or nowhere): from anywhere else Tab
    // already has its way, and keys the controls leave unused also come up here.
    if (! key.isKeyCode (juce::KeyPress::tabKey) || (mods.isAnyModifierKeyDown() && mods != juce::ModifierKeys (juce::ModifierKeys::shiftModifier))
        || (focused != nullptr && focused != origin))
        return false;

    const auto controls = panel.createKeyboardFocusTraverser()->getAllComponents (&panel);

    if (controls.empty())
        return false;

    (mods.isShiftDown() ? controls.back() : controls.front())->grabKeyboardFocus();
    onEnter();
    return true;
}
} // namespace ui
