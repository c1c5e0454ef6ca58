// SPDX-License-Identifier: AGPL-3.0-or-later
#include "Knob.h"

Knob::Knob()
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
    // Angles in single precision, as the dial painter uses them.
    setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    setAlpha (0.0f);

    // Reached by Tab but never by a click, so the mouse leaves the focus where it was.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

Knob::~Knob() = default;

void Knob::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
    {
        setValue (resetValue, juce::sendNotificationSync);
        return;
    }

    setMouseDragSensitivity (e.mods.isShiftDown() ? fineDragPixels : dragPixels);
    juce::Slider::mouseDown (e);
}

void Knob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (onDoubleClick)
    {
        // A local copy: the callback may destroy this knob.
        const auto callback = onDoubleClick;
        callback();
        return;
    }

    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

bool Knob::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Alt, Ctrl and Cmd combinations belong to the host.
    if (mods.isAnyModifierKeyDown() && mods != juce::ModifierKeys (juce::ModifierKeys::shiftModifier))
        return false;

    const int code = key.getKeyCode();

    if (code == juce::KeyPress::returnKey)
    {
        if (! onReturnKey)
            return false;

        const auto callback = onReturnKey;
        callback();
        return true;
    }

    const double step = mods.isShiftDown() && getInterval() > 0.0 ? getInterval() : keyStep;
    const double value = getValue();
    double target = 0.0;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        target = value + step;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        target = value - step;
    else if (code == juce::KeyPress::pageUpKey)
        target = value + pageStep;
    else if (code == juce::KeyPress::pageDownKey)
        target = value - pageStep;
    else if (code == juce::KeyPress::homeKey)
        target = getMinimum();
    else if (code == juce::KeyPress::endKey)
        target = getMaximum();
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        target = resetValue;
    else
        return false;

    if (isEnabled())
    {
        const ScopedDragNotification gesture (*this);
        setValue (target, juce::sendNotificationSync);
    }

    return true;
}
