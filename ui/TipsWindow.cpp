// SPDX-License-Identifier: AGPL-3.0-or-later
#include "TipsWindow.h"

namespace ui
{
TipsWindow::TipsWindow (juce::Component* parent, std::function<bool()> filter)
    : juce::TooltipWindow (parent, delayMs), tipFilter (std::move (filter))
{
}

TipsWindow::~TipsWindow() = default;

juce::String TipsWindow::getTipFor (juce::Component& c)
{
    // The owner always sets the filter; without one, tips count as on.
    const bool on = ! tipFilter || tipFilter();

    if (! on && c.getComponentID() != tipsButtonId)
        return {};

    return juce::TooltipWindow::getTipFor (c);
}
} // namespace ui
