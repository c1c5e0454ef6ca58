// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The field for typing the trim value, over the value plate under the trim knob. It opens
    filled with the value and selected; Return applies what was typed (clamped and snapped to
    the parameter's range, as one gesture) and Escape closes it without a change, both giving
    the focus back to the knob. Losing the focus closes it too. Message thread. */
class ValueEntry : public juce::TextEditor
{
public:
    /** onClosed: called after the field has closed from a key or a press elsewhere, so the
        owner can repaint what lay beneath. */
    ValueEntry (juce::AudioParameterFloat& trim, juce::Component& knob, std::function<void()> onClosed);
    ~ValueEntry() override;

    /** Opens the field over the plate, filled with the current value and selected. */
    void open (juce::Rectangle<int> plate);

    /** Applies the typed value, if it reads as one, and closes the field. */
    void commit();

    /** Hides the field; if it had the focus, the knob takes it back. */
    void closeToKnob();

    /** A press on something that takes no focus from the field (a knob, the meter, the
        canvas) closes it without a change, as a press on a button does through the focus.
        onValueRow: the press lies on the value row, whose double-click opened the field. */
    void closeAtPress (const juce::MouseEvent& e, bool onValueRow);

private:
    juce::AudioParameterFloat& trim;
    juce::Component& knob;
    const std::function<void()> onClosed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueEntry)
};
