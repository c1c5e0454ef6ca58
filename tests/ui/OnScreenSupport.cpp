// SPDX-License-Identifier: AGPL-3.0-or-later
// What a test process needs before it puts windows on a bare X server (Xvfb, no window
// manager). The framework only installs its forgiving X error handlers in standalone
// applications (a host installs its own); without one, Xlib's default handler ends the
// process at the first refused request, such as a window-manager property whose atom no
// window manager has created yet.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace uitest
{
namespace
{
    std::atomic<int> xErrors { 0 };

    int countXError (::Display*, XErrorEvent*)
    {
        ++xErrors;
        return 0;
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

    x->xSetErrorHandler (countXError);

    // Create the window-manager atoms that the framework only looks up (a window manager would
    // have created them), so that the framework's windows get their usual properties.
    if (auto* display = x->xOpenDisplay (nullptr))
    {
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                  "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE_SKIP_TASKBAR" })
            x->xInternAtom (display, name, False);

        x->xCloseDisplay (display);
    }
}

void movePointerTo (juce::Point<int> screenPosition)
{
    // Through a connection of its own, like a user's hand: the framework's connection then
    // receives the motion events on its socket and handles them in its event loop. (Warping
    // through the framework's own connection can leave the events queued inside Xlib, where
    // the event loop, which waits on the socket, does not see them.)
    static ::Display* display = [] () -> ::Display*
    {
        auto* x = juce::X11Symbols::getInstance();
        return x->loadAllSymbols() ? x->xOpenDisplay (nullptr) : nullptr;
    }();

    if (display == nullptr)
        return;

    auto* x = juce::X11Symbols::getInstance();
    const auto root = x->xDefaultRootWindow (display);
    x->xWarpPointer (display, None, root, 0, 0, 0, 0, screenPosition.x, screenPosition.y);
    x->xSync (display, False);
}
} // namespace uitest
