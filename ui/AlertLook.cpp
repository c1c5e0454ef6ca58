// SPDX-License-Identifier: AGPL-3.0-or-later
#include "AlertLook.h"

namespace ui
{
void adoptLookAndFeel (juce::Component& owner)
{
    juce::MessageManager::callAsync ([safeOwner = juce::Component::SafePointer<juce::Component> (&owner)]
                                     {
        if (safeOwner == nullptr)
            return;

        if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
            box->setLookAndFeel (&safeOwner->getLookAndFeel()); });
}
} // namespace ui
