// The desktop on an X display: the saver search of the single-instance test (the claim first: a
// saver counts from the moment it claims, before its window is made, then the top-level
// windows) and the font resolution.
#include "platform/x11/x11_desktop.h"

#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace x11 {

namespace {

bool HasClassAndTitle(::Display* display, ::Window window, const char* className,
                      const char* title) {
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) == 0) {
        return false;
    }
    // The comparison is kept in a flag because the strings it reads are freed before the result is
    // used.
    const bool classMatches =
        hint.res_class != nullptr && std::strcmp(hint.res_class, className) == 0;
    // Xlib allocates both strings for the caller, so each is freed on the matching and the failing
    // path alike.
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
    // A window without a name makes XFetchName return zero and counts as no match; the title must
    // be equal byte for byte.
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
        // A depth of 2 tests the children and their children, a depth of 1 the children alone.
        found = HasClassAndTitle(display, children[i], className, title) ||
                (depth > 1 && SearchChildren(display, children[i], depth - 1, className, title));
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

}  // namespace

// Screen 0 gives "_GLYPHRAIN_SAVER_S0". With False the atom is created if it does not exist yet,
// so every client of the display that asks by this name gets the same one.
Atom SaverSelection(::Display* display, int screen) {
    char name[40];
    std::snprintf(name, sizeof name, "_GLYPHRAIN_SAVER_S%d", screen);
    return XInternAtom(display, name, False);
}

bool SaverShown(::Display* display, int screen, ::Window own, const char* className,
                const char* title) {
    const ::Window owner = XGetSelectionOwner(display, SaverSelection(display, screen));
    // The caller's own claim does not count, but the window search makes no exception for `own`.
    // The tree is walked only when no other window holds the claim.
    return (owner != None && owner != own) ||
           SearchChildren(display, RootWindow(display, screen), 2, className, title);
}

std::int32_t DesktopFontResolution(::Display* display) {
    constexpr std::int32_t kDefaultDotsPerInch = 96;
    // This string belongs to the display connection and must not be freed here.
    const char* resources = display != nullptr ? XResourceManagerString(display) : nullptr;
    if (resources == nullptr) {
        return kDefaultDotsPerInch;
    }
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    char* type = nullptr;
    XrmValue value{};
    std::int32_t dpi = kDefaultDotsPerInch;
    if (database != nullptr && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) &&
        value.addr != nullptr) {
        // The value points into the database, so it is parsed before the database is destroyed.
        // Text without a leading number parses as 0, falls below 24 and leaves 96; "120.5" gives
        // 120.
        const long parsed = std::strtol(value.addr, nullptr, 10);
        if (parsed >= 24 && parsed <= 1200) {
            dpi = static_cast<std::int32_t>(parsed);
        }
    }
    if (database != nullptr) {
        XrmDestroyDatabase(database);
    }
    return dpi;
}

}  // namespace x11
