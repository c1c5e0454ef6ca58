// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** What the on-screen tests need of the X server they run on (Xvfb, no window manager): a
    forgiving error handler, the window-manager atoms a window manager would have created, top-level
    windows found by title, screenshots, the keyboard focus and the close request a window manager
    gives, and real key presses.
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

/** Gives a window the keyboard focus, as a window manager does when the user picks it. */
void giveFocus (unsigned long window);

/** The top-level window that holds the keyboard focus; 0 if none does. */
unsigned long focusedWindow();

/** Whether a window exists and is viewable. */
bool isShowing (unsigned long window);

/** Presses and releases a key of the screen's keyboard through the server's XTest extension, so
    that the window with the keyboard focus gets real key events, as from a user's hand. key is
    an X key name ("Tab", "Up", "Prior", "Return", "space", "Escape") or one printable ASCII
    character; with shift, Shift is held around it. False if the keyboard has no such key or
    the server no XTest. */
bool pressKey (const juce::String& key, bool shift = false);

/** Clicks the first mouse button at a point of the screen through XTest, as a user's hand
    would. False if the server has no XTest. */
bool click (juce::Point<int> screenPosition);

/** Types printable ASCII text key by key (pressKey), with Shift where the keyboard needs it. */
bool typeText (const juce::String& text);

/** Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW). */
void requestClose (unsigned long window);
} // namespace xscreen
