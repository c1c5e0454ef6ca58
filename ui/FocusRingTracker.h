// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** Whether a window shows its keyboard focus ring, and round which control. The ring shows
    while the focus is moved by keyboard: the owner shows it at a key and hides it at a press.
    It goes round the focused control when that is a direct child of the container, except for
    the one control that draws an outline of its own. Every change of the focus anywhere
    repaints the container, so the ring follows. Message thread. */
class FocusRingTracker : private juce::FocusChangeListener
{
public:
    FocusRingTracker (juce::Component& container, const juce::Component& ownOutline);
    ~FocusRingTracker() override;

    /** Shows or hides the ring, repainting the container on a change. */
    void show (bool shown);

    /** The child that shows the ring now, if any. */
    juce::Component* ringedControl() const;

private:
    void globalFocusChanged (juce::Component* focusedComponent) override;

    juce::Component& container;
    const juce::Component& ownOutline;
    bool ringShown = false;

    JUCE_DECLARE_NON_COPYABLE (FocusRingTracker)
};
} // namespace ui
