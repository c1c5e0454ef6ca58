// SPDX-License-Identifier: AGPL-3.0-or-later
#include "MeterHit.h"

#include "ButtonPressKeys.h"

MeterHit::MeterHit()
{
    // Reached by Tab but never by a click, so the mouse leaves the focus where it was.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

MeterHit::~MeterHit() = default;

void MeterHit::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
    {
        // A local copy: the callback may destroy this component.
        const auto callback = onClick;
        callback();
    }
}

bool MeterHit::keyPressed (const juce::KeyPress& key)
{
    if (! ui::ButtonPressKeys::isPressKey (key))
        return false;

    if (onClick)
    {
        // A local copy: the callback may destroy this component.
        const auto callback = onClick;
        callback();
    }

    return true;
}
