// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** What the on-screen tests need of the X server they run on (Xvfb, no window manager): a
    forgiving error handler, the window-manager atoms a window manager would have created, top-level
    windows found by title, screenshots and the close request a window manager sends.
    Only for tests run under xvfb-run; never used on a developer's own display. */
namespace xscreen
{
/** True when the tests were asked to run on screen (KAVRO_TEST_ON_SCREEN) and DISPLAY opens. */
bool available();

/** Installs a forgiving X error handler and creates the window-manager atoms that the
    framework only looks up, so that its windows accept the close request. Call before the
    first window (of this process or of a child process) is created. */
void prepare();

/** A viewable top-level window whose WM_NAME is the title, waited for up to timeoutMs while
    the given function runs the caller's message loop; 0 if none appears. */
unsigned long findWindow (const juce::String& title, int timeoutMs, const std::function<void()>& pump);

/** How many windows exist on the screen, at any depth and mapped or not; windows a program
    forgets to destroy show up here. */
int countWindows();

/** Size and position of a window on the screen; empty if it is gone. */
juce::Rectangle<int> screenBounds (unsigned long window);

/** What the screen shows in an area, as a user would see it. */
juce::Image captureScreen (juce::Rectangle<int> area);

/** Moves the screen's mouse pointer, as a user's hand would: through this connection, so the
    framework's own connection gets real motion events. */
void movePointerTo (juce::Point<int> screenPosition);

/** Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW). */
void requestClose (unsigned long window);
} // namespace xscreen
