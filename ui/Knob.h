// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The rotary control behind TRIM and BALANCE: a framework slider that takes the
    mouse, carries the parameter attachment and the tooltip, and draws nothing (its alpha is 0;
    the owner paints the dial with drawDial).

    On top of the slider: 250 pixels of drag cover the whole range, 2500 with Shift held at the
    press; Alt and click sets resetValue; a double-click calls onDoubleClick when it is set,
    instead of the framework's double-click behaviour.

    Keys, once it has the keyboard focus: the arrows move keyStep (Shift: the slider's own
    interval), Page Up and Page Down pageStep, Home and End go to the ends of the range,
    Delete and Backspace set resetValue, Return calls onReturnKey. Each key change is one
    drag notification, so the parameter attachment makes it one host gesture.
*/
class Knob : public juce::Slider
{
public:
    Knob();
    ~Knob() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Called on a double-click instead of the framework's double-click behaviour. */
    std::function<void()> onDoubleClick;

    /** The value that Alt and click sets, in the slider's own units. */
    double resetValue = 0.0;

    /** Called on Return while the knob has the keyboard focus; unset, Return is left to the
        parent. */
    std::function<void()> onReturnKey;

    /** What an arrow key and Page Up or Down move, in the slider's own units. */
    double keyStep = 1.0;
    double pageStep = 10.0;

    /** Pixels of drag for the whole range, without and with Shift held at the press. */
    static constexpr int dragPixels = 250;
    static constexpr int fineDragPixels = 2500;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
