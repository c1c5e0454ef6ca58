// SPDX-License-Identifier: AGPL-3.0-or-later
// What a test process needs before it puts windows on a bare X server (Xvfb, no window
// manager), and a mouse pointer that moves as a user's hand moves it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace uitest
{
namespace
{
    int ignoreXError (::Display*, XErrorEvent*) { return 0; }

    /** A connection of the test's own. Xvfb sometimes refuses a connection for a moment
        (EAGAIN) right after another one closed, so this tries again for a while. */
    ::Display* openDisplay()
    {
        auto* x = juce::X11Symbols::getInstance();

        if (! x->loadAllSymbols())
            return nullptr;

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            if (auto* display = x->xOpenDisplay (nullptr))
                return display;

            juce::Thread::sleep (20);
        }

        return nullptr;
    }

    ::Display* pointerDisplay()
    {
        static ::Display* display = openDisplay();
        return display;
    }
} // namespace

void prepareBareXServer()
{
    static bool done = false;

    if (done)
        return;

    done = true;
    auto* x = juce::X11Symbols::getInstance();

    if (! x->loadAllSymbols())
        return;

    // The framework installs its forgiving X error handlers only in standalone applications (a
    // host installs its own); without one, Xlib's default handler ends the process at the first
    // refused request, such as a window-manager property whose atom no window manager has
    // created yet.
    x->xSetErrorHandler (ignoreXError);

    // Create the window-manager atoms that the framework only looks up (a window manager would
    // have created them), so that the framework's windows get their usual properties. The
    // connection stays open for moving the pointer.
    if (auto* display = pointerDisplay())
    {
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE_SKIP_TASKBAR" })
            x->xInternAtom (display, name, False);

        x->xSync (display, False);
    }
}

void movePointerTo (juce::Point<int> screenPosition)
{
    // Through the test's own connection, like a user's hand: the framework's connection then
    // receives the motion events on its socket and handles them in its event loop. (Warping
    // through the framework's own connection can leave the events queued inside Xlib, where
    // the event loop, which waits on the socket, does not see them.)
    auto* display = pointerDisplay();

    if (display == nullptr)
        return;

    auto* x = juce::X11Symbols::getInstance();
    x->xWarpPointer (display, None, x->xDefaultRootWindow (display), 0, 0, 0, 0, screenPosition.x, screenPosition.y);
    x->xSync (display, False);
}
} // namespace uitest
