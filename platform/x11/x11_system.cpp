// X11 part of platform/system.h: the screen and the pointer of the X display, and the saver
// window search (x11_desktop.cpp) with the claim on the screen behind it
// (linux_system.cpp has the rest).

#include "platform/system.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_shared.h"
#include "platform/x11/x11_window.h"

namespace {

// The window that owns this process's claim on the screen; 0 while it has none.
::Window claimOwner = 0;

}  // namespace

namespace platform {

Size PrimaryScreenSize() {
    // The screen the grid covers: one monitor when the saver covers each as a screen of its own.
    const x11::MonitorArea screen = x11::GridScreen();
    return Size{screen.width, screen.height};
}

Point CursorPosition() {
    x11::Connection& c = x11::X();
    ::Window rootReturn = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (c.display == nullptr ||
        !XQueryPointer(c.display, c.root, &rootReturn, &child, &x, &y, &wx, &wy, &mask)) {
        return Point{0, 0};
    }
    return Point{x, y};
}

void MoveCursor(Point to) {
    // The server keeps the pointer on the screen, as Windows does.
    x11::Connection& c = x11::X();
    if (c.display != nullptr) {
        XWarpPointer(c.display, None, c.root, 0, 0, 0, 0, to.x, to.y);
    }
}

bool TopLevelWindowExists(const char* className, const char* title) {
    x11::Connection& c = x11::X();
    return c.display != nullptr &&
           x11::SaverShown(c.display, c.screen, claimOwner, className, title);
}

// Nothing to tell: no system service here changes its behaviour while a saver runs.
void SetSaverRunning(bool) {}

}  // namespace platform

namespace x11 {

bool ClaimSaverInstance() {
    Connection& c = X();
    if (c.display == nullptr) {
        return false;
    }
    if (claimOwner != 0) {
        return true;
    }
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const ::Window owner =
        XCreateWindow(c.display, c.root, -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                      CWOverrideRedirect, &attributes);
    const Atom selection = SaverSelection(c.display, c.screen);
    // Looking and taking under one server grab: of two starts at once, the second to be served
    // finds the first's claim. The server drops the claim when its owner's connection closes.
    XGrabServer(c.display);
    if (XGetSelectionOwner(c.display, selection) == None) {
        XSetSelectionOwner(c.display, selection, owner, CurrentTime);
    }
    const bool claimed = XGetSelectionOwner(c.display, selection) == owner;
    XUngrabServer(c.display);
    if (claimed) {
        claimOwner = owner;
    } else {
        XDestroyWindow(c.display, owner);
    }
    XFlush(c.display);
    return claimed;
}

}  // namespace x11
