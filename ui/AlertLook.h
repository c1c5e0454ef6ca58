// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** Puts the alert window that is being shown on the look-and-feel of owner, so that it takes
    the theme's colours. Without an associated component the framework centres such a box on
    the screen but leaves it on its default look-and-feel. Call right after
    juce::AlertWindow::showAsync: the framework builds the box from the message queue, and this
    reaches it from the next message, when it is the topmost modal component.

    It also names the box for screen readers after its title (the framework leaves that
    empty) and lets Space press its buttons as well as Return. */
void adoptLookAndFeel (juce::Component& owner);
} // namespace ui
