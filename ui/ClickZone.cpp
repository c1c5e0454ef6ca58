// SPDX-License-Identifier: AGPL-3.0-or-later
#include "ClickZone.h"

namespace ui
{
ClickZone::ClickZone()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ClickZone::~ClickZone() = default;

void ClickZone::mouseUp (const juce::MouseEvent& e)
{
    if (onClick && contains (juce::Point<float> (static_cast<float> (e.x), static_cast<float> (e.y))))
    {
        // A local copy: the callback may destroy this zone.
        const auto callback = onClick;
        callback();
    }
}
} // namespace ui
