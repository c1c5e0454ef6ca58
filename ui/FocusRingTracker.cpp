// SPDX-License-Identifier: AGPL-3.0-or-later
#include "FocusRingTracker.h"

namespace ui
{
// Keeps only a flag, set through show, and looks up the focused control afresh at each
// ringedControl call, so no pointer to a child can go stale. The desktop reports focus changes
// from construction to destruction, so the container must outlive this object.
FocusRingTracker::FocusRingTracker (juce::Component& containerToRing, const juce::Component& controlWithOwnOutline)
    : container (containerToRing)
    , ownOutline (controlWithOwnOutline)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusRingTracker::~FocusRingTracker()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void FocusRingTracker::show (bool shown)
{
    if (shown != ringShown)
    {
        ringShown = shown;
        container.repaint();
    }
}

juce::Component* FocusRingTracker::ringedControl() const
{
    if (! ringShown)
        return nullptr;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // Only the direct parent is compared, so a control nested deeper in the container gets no
    // ring.
    if (focused == nullptr || focused == &ownOutline || focused->getParentComponent() != &container)
        return nullptr;

    return focused;
}

void FocusRingTracker::globalFocusChanged (juce::Component*)
{
    container.repaint();
}
} // namespace ui
