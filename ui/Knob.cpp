// SPDX-License-Identifier: AGPL-3.0-or-later
#include "Knob.h"

Knob::Knob()
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
    // Angles in single precision, as the dial painter uses them.
    setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    setAlpha (0.0f);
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
