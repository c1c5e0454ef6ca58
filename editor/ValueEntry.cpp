// SPDX-License-Identifier: AGPL-3.0-or-later
#include "ValueEntry.h"

#include "TypedTrim.h"
#include "plugin/LevelText.h"
#include "ui/MonoFont.h"
#include "ui/PlainTextFilter.h"

ValueEntry::ValueEntry (juce::AudioParameterFloat& trimParam, juce::Component& trimKnob, std::function<void()> onClosedFn)
    : trim (trimParam)
    , knob (trimKnob)
    , onClosed (std::move (onClosedFn))
{
    setJustification (juce::Justification::centred);
    setFont (monoFont (14.0f));
    setSelectAllWhenFocused (true);
    setInputFilter (new ui::PlainTextFilter (0, ui::PlainTextFilter::Accepts::numberText), true);
    onReturnKey = [this]
    { commit(); };
    onEscapeKey = [this]
    { closeToKnob(); };
    onFocusLost = [this]
    { setVisible (false); };
}

ValueEntry::~ValueEntry() = default;

void ValueEntry::open (juce::Rectangle<int> plate)
{
    setBounds (plate);
    setText (formatNumber ((double) trim.get(), 2), juce::dontSendNotification);
    setVisible (true);
    grabKeyboardFocus();
}

void ValueEntry::commit()
{
    if (const auto typed = parseTypedTrim (getText()))
    {
        const auto& range = trim.getNormalisableRange();
        const float v = juce::jlimit (range.start, range.end, (float) *typed);

        trim.beginChangeGesture();
        trim.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (v)));
        trim.endChangeGesture();
    }

    closeToKnob();
}

void ValueEntry::closeToKnob()
{
    // Return and Escape close the field from the keyboard: the focus goes back to the knob
    // the field belongs to, not to the window's first control.
    if (hasKeyboardFocus (false) && knob.isShowing())
        knob.grabKeyboardFocus();

    setVisible (false);
    onClosed();
}

void ValueEntry::closeAtPress (const juce::MouseEvent& e, bool onValueRow)
{
    // The second press of a double-click on the value row is the one that has just opened it.
    auto* pressed = e.eventComponent;
    const bool takesFocus = pressed->getWantsKeyboardFocus() && pressed->getMouseClickGrabsKeyboardFocus();

    if (! isVisible() || takesFocus || pressed == this || isParentOf (pressed) || (onValueRow && e.getNumberOfClicks() > 1))
        return;

    // Focus given away first, so that hiding the field moves it to no other control.
    if (hasKeyboardFocus (true))
        giveAwayKeyboardFocus();

    setVisible (false);
    onClosed();
}
