// SPDX-License-Identifier: AGPL-3.0-or-later
#include "support/XScreen.h"

// Xlib after the framework: its macros (None, Bool, KeyPress…) would clash with names there.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>

namespace xscreen
{
namespace
{
    // Returning at all is what matters: Xlib ignores the value, drops the refused request and
    // carries on. A query on a window that has just gone then fails through its own return value,
    // which the helpers below test.
    int ignoreError (Display*, XErrorEvent*) { return 0; }

    /** The tests' own connection, kept open for the whole run. Xvfb sometimes refuses a connection
    for a moment right after another one closed, so this tries again for a while. */
    Display* display()
    {
        // Runs once, on the first call. 100 attempts with 20 ms between them give up after about 2
        // seconds, and a null result is kept too, so later calls neither wait nor try again.
        static Display* d = []
        {
            for (int attempt = 0; attempt < 100; ++attempt)
            {
                if (auto* opened = XOpenDisplay (nullptr))
                    return opened;

                juce::Thread::sleep (20);
            }

            return (Display*) nullptr;
        }();

        return d;
    }

    // The title of a window, or an empty string if it has none or the query fails. The length 256
    // counts 32-bit units, so at most 1024 bytes are read.
    juce::String windowName (Display* d, Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;

        if (XGetWindowProperty (d, w, XA_WM_NAME, 0, 256, False, AnyPropertyType, &type, &format, &count, &after, &data) != Success
            || data == nullptr)
            return {};

        // The string takes its own copy, because the buffer belongs to Xlib and is freed on the
        // next line.
        const auto name = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);
        XFree (data);
        return name;
    }

    // Counts the descendants of w, not w itself: a root with two children, one of which has a
    // child, gives 3. A window that vanishes during the walk adds nothing for its own children.
    int countBelow (Display* d, Window w)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
            return 0;

        int total = (int) count;

        for (unsigned int i = 0; i < count; ++i)
            total += countBelow (d, children[i]);

        if (children != nullptr)
            XFree (children);

        return total;
    }

    // Viewable means that the window and all its ancestors are mapped; a mapped window inside an
    // unmapped one does not count.
    bool isViewable (Display* d, Window w)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (d, w, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    bool hasXTest (Display* d)
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        return XTestQueryExtension (d, &eventBase, &errorBase, &major, &minor) != 0;
    }

    // The last argument is a delay in milliseconds, and CurrentTime is 0, so the event is due at
    // once. It may wait in Xlib's buffer until the caller syncs.
    void sendKey (Display* d, KeyCode code, bool down)
    {
        XTestFakeKeyEvent (d, code, down ? True : False, CurrentTime);
    }
} // namespace

bool available()
{
    // The order matters: the connection, with its retries, is only attempted once both variables
    // are set.
    return std::getenv ("KAVRO_TEST_ON_SCREEN") != nullptr && std::getenv ("DISPLAY") != nullptr && display() != nullptr;
}

void prepare()
{
    auto* d = display();

    if (d == nullptr)
        return;

    // Without a window manager some of the framework's requests are refused; Xlib's default
    // handler would end the process at the first one.
    XSetErrorHandler (ignoreError);

    // False for only-if-exists makes the server create each atom that is not there yet.
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE_SKIP_TASKBAR" })
        XInternAtom (d, name, False);

    XSync (d, False);
}

unsigned long findWindow (const juce::String& title, int timeoutMs, const std::function<void()>& pump)
{
    auto* d = display();

    if (d == nullptr)
        return 0;

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < end)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;

        // Only direct children of the root are looked at. The server lists them from the bottom of
        // the stack up, so of two windows with the same title the lower one is found.
        if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count && found == 0; ++i)
                if (windowName (d, children[i]) == title && isViewable (d, children[i]))
                    found = children[i];

            if (children != nullptr)
                XFree (children);
        }

        if (found != 0)
            return found;

        // A window of this very process can only appear if its message loop runs between two
        // scans.
        if (pump)
            pump();

        juce::Thread::sleep (10);
    }

    return 0;
}

int countWindows()
{
    auto* d = display();

    // -1 tells a missing display apart from a screen with no windows, which gives 0.
    if (d == nullptr)
        return -1;

    XSync (d, False);
    return countBelow (d, DefaultRootWindow (d));
}

juce::Rectangle<int> screenBounds (unsigned long window)
{
    auto* d = display();
    XWindowAttributes attributes {};

    if (d == nullptr || XGetWindowAttributes (d, (Window) window, &attributes) == 0)
        return {};

    int x = 0, y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, so the window's own origin is
    // translated to root coordinates instead.
    XTranslateCoordinates (d, (Window) window, DefaultRootWindow (d), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

juce::Image captureScreen (juce::Rectangle<int> area)
{
    auto* d = display();

    if (d == nullptr || area.isEmpty())
        return {};

    XSync (d, False);
    // The area must lie wholly on the screen; otherwise the server refuses the request and, with
    // the forgiving handler, the result is an empty image.
    auto* shot = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(), (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

    if (shot == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto p = XGetPixel (shot, x, y);
            // The shifts rely on red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
            // 0xff8040 becomes 255, 128, 64.
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((p & shot->red_mask) >> 16), (juce::uint8) ((p & shot->green_mask) >> 8), (juce::uint8) (p & shot->blue_mask)));
        }

    XDestroyImage (shot);
    return image;
}

void movePointerTo (juce::Point<int> screenPosition)
{
    if (auto* d = display())
    {
        XWarpPointer (d, 0, DefaultRootWindow (d), 0, 0, 0, 0, screenPosition.x, screenPosition.y);
        XFlush (d);
    }
}

void giveFocus (unsigned long window)
{
    if (auto* d = display())
    {
        // The server refuses the focus to a window that is not viewable, so wait for it to show
        // first, as findWindow does.
        XSetInputFocus (d, (Window) window, RevertToParent, CurrentTime);
        XSync (d, False);
    }
}

unsigned long focusedWindow()
{
    auto* d = display();

    if (d == nullptr)
        return 0;

    Window focus = 0;
    int revert = 0;
    XGetInputFocus (d, &focus, &revert);

    // The focus may sit on a child of a top-level window (or on nothing, or the root).
    const auto rootWindow = DefaultRootWindow (d);

    // Climbs until the parent is the root: with the focus on a child of a top-level window, the
    // first round moves to that window and the second returns it.
    while (focus != 0 && focus != PointerRoot && focus != rootWindow)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (d, focus, &root, &parent, &children, &count) == 0)
            return 0;

        if (children != nullptr)
            XFree (children);

        if (parent == rootWindow)
            return focus;

        focus = parent;
    }

    return 0;
}

bool isShowing (unsigned long window)
{
    auto* d = display();
    return d != nullptr && isViewable (d, (Window) window);
}

bool pressKey (const juce::String& key, bool shift)
{
    auto* d = display();

    if (d == nullptr || key.isEmpty() || ! hasXTest (d))
        return false;

    // For printable ASCII the key symbol equals the character code, so "a" is 0x61; longer strings
    // are looked up as key names.
    const auto symbol = key.length() == 1 ? (KeySym) key[0] : XStringToKeysym (key.toRawUTF8());
    const auto code = symbol == NoSymbol ? (KeyCode) 0 : XKeysymToKeycode (d, symbol);
    const auto shiftCode = XKeysymToKeycode (d, XK_Shift_L);

    // Checked before anything is sent, so a failure leaves no key held down.
    if (code == 0 || shiftCode == 0)
        return false;

    if (shift)
        sendKey (d, shiftCode, true);

    sendKey (d, code, true);
    sendKey (d, code, false);

    if (shift)
        sendKey (d, shiftCode, false);

    XSync (d, False);
    return true;
}

bool click (juce::Point<int> screenPosition)
{
    auto* d = display();

    if (d == nullptr || ! hasXTest (d))
        return false;

    // Button events carry no position and land where the pointer is, so the move comes first.
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent (d, -1, screenPosition.x, screenPosition.y, CurrentTime);
    XTestFakeButtonEvent (d, Button1, True, CurrentTime);
    XTestFakeButtonEvent (d, Button1, False, CurrentTime);
    XSync (d, False);
    return true;
}

bool typeText (const juce::String& text)
{
    auto* d = display();

    if (d == nullptr)
        return false;

    for (const auto c : text)
    {
        // Characters before the refused one have already been typed.
        if (c < 0x20 || c > 0x7e)
            return false;

        // A character on the key's second level (such as "+" on a US keyboard) needs Shift.
        const auto code = XKeysymToKeycode (d, (KeySym) c);
        // Compares with the key's unshifted symbol: on a US keyboard "+" shares a key with "=", so
        // it differs and Shift is held.
        const bool shifted = code != 0 && XkbKeycodeToKeysym (d, code, 0, 0) != (KeySym) c;

        if (! pressKey (juce::String::charToString (c), shifted))
            return false;
    }

    return true;
}

void requestClose (unsigned long window)
{
    auto* d = display();

    if (d == nullptr)
        return;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window) window;
    event.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window, which
    // decides itself whether to close.
    XSendEvent (d, (Window) window, False, NoEventMask, &event);
    XFlush (d);
}

} // namespace xscreen
