// SPDX-License-Identifier: AGPL-3.0-or-later
#include "AlertLook.h"

#include "ui/ButtonPressKeys.h"
#include "ui/FocusRing.h"

namespace ui
{
// Queues a message that finds the modal alert window, restyles it and prepares the buttons that
// are its direct children. If the owner or the box has gone by then, nothing happens.
void adoptLookAndFeel (juce::Component& owner)
{
    juce::MessageManager::callAsync ([safeOwner = juce::Component::SafePointer<juce::Component> (&owner)]
                                     {
        // The owner may have been deleted while the message waited in the queue.
        if (safeOwner == nullptr)
            return;

        auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

        // Nothing may be modal by now, or something other than an alert window.
        if (box == nullptr)
            return;

        box->setLookAndFeel (&safeOwner->getLookAndFeel());
        box->setTitle (box->getName());

        // Stateless, and so shared by the buttons of every box; it outlives them all.
        static ButtonPressKeys keys;

        for (auto* child : box->getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child))
            {
                button->addKeyListener (&keys);
                button->getProperties().set (ringWhenFocusedProperty, true);
            }
        } });
}
} // namespace ui
