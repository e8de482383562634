// X11 part of platform/system.h: the screen and the pointer of the X display, and the saver
// window search with the claim on the screen behind it (linux_system.cpp has the rest).
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

#include "platform/linux/x11_monitors.h"
#include "platform/linux/x11_shared.h"
#include "platform/linux/x11_window.h"
#include "platform/system.h"

namespace {

// The window that owns this process's claim on the screen; 0 while it has none.
::Window claimOwner = 0;

// The selection a standalone saver owns while it runs, named for the screen as the manager
// selections of the desktop conventions are (WM_S0 ...).
Atom SaverSelection(const x11::Connection& c) {
    char name[40];
    std::snprintf(name, sizeof name, "_GLYPHRAIN_SAVER_S%d", c.screen);
    return XInternAtom(c.display, name, False);
}

// True when a saver of another process holds the claim: it counts as a saver window from the
// moment it claims, before its window is made.
bool ClaimedElsewhere(const x11::Connection& c) {
    const ::Window owner = XGetSelectionOwner(c.display, SaverSelection(c));
    return owner != None && owner != claimOwner;
}

bool HasClassAndTitle(::Display* display, ::Window window, const char* className,
                      const char* title) {
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) == 0) {
        return false;
    }
    const bool classMatches =
        hint.res_class != nullptr && std::strcmp(hint.res_class, className) == 0;
    if (hint.res_name != nullptr) {
        XFree(hint.res_name);
    }
    if (hint.res_class != nullptr) {
        XFree(hint.res_class);
    }
    if (!classMatches) {
        return false;
    }
    char* name = nullptr;
    const bool titleMatches =
        XFetchName(display, window, &name) != 0 && name != nullptr && std::strcmp(name, title) == 0;
    if (name != nullptr) {
        XFree(name);
    }
    return titleMatches;
}

// Top-level windows are the root's children, or under a window manager its frames' children.
bool SearchChildren(::Display* display, ::Window parent, int depth, const char* className,
                    const char* title) {
    ::Window rootReturn = 0, parentReturn = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &rootReturn, &parentReturn, &children, &count) == 0) {
        return false;
    }
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        found = HasClassAndTitle(display, children[i], className, title) ||
                (depth > 1 && SearchChildren(display, children[i], depth - 1, className, title));
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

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
           (ClaimedElsewhere(c) || SearchChildren(c.display, c.root, 2, className, title));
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
    const Atom selection = SaverSelection(c);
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
