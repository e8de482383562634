// X11 backend of platform/system.h: the monotonic clock, the system log as the debug channel,
// the screen and the pointer of the X display, the saver window search, and no password
// libraries (the screen-saver host owns locking).
#include <X11/Xutil.h>
#include <syslog.h>
#include <time.h>

#include <cstring>

#include "platform/linux/narrow_text.h"
#include "platform/linux/x11_shared.h"
#include "platform/system.h"

namespace {

// Windows 10 (NT family, top bit clear), build 19041: closing never asks a password service.
constexpr std::uint32_t kNtVersionWord = 0x4A61000Au;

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

// Narrow text here is UTF-8; a byte that begins no valid sequence is a character of its own.
std::int32_t NarrowCharLength(const char* text, std::int32_t available) {
    std::uint32_t code;
    const std::size_t used = narrow::DecodeUtf8(reinterpret_cast<const std::uint8_t*>(text),
                                                static_cast<std::size_t>(available), &code);
    return used == 0 ? 1 : static_cast<std::int32_t>(used);
}

std::uint32_t TickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);  // wraps, as the Windows tick count
}

void WriteDebugText(const char* text) {
    // The system log at debug priority: hosts show a hack's standard error on the screen.
    static bool opened = false;
    if (!opened) {
        openlog("glyphrain", LOG_PID, LOG_USER);
        opened = true;
    }
    syslog(LOG_DEBUG, "%s", text);
}

Size PrimaryScreenSize() {
    x11::Connection& c = x11::X();
    if (c.display == nullptr) {
        return Size{0, 0};
    }
    return Size{DisplayWidth(c.display, c.screen), DisplayHeight(c.display, c.screen)};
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

std::uint32_t SystemVersion() { return kNtVersionWord; }

bool TopLevelWindowExists(const char* className, const char* title) {
    x11::Connection& c = x11::X();
    return c.display != nullptr && SearchChildren(c.display, c.root, 2, className, title);
}

// Nothing to tell: no system service here changes its behaviour while a saver runs.
void SetSaverRunning(bool) {}

// No system libraries are loaded at run time: the password services do not exist here, so the
// password change answers 0 and every close is allowed by the NT-family version word.
Library OpenSystemLibrary(const char*) { return Library{}; }

LibraryEntry FindLibraryEntry(Library, const char*) { return LibraryEntry{}; }

void CloseSystemLibrary(Library) {}

void CallPasswordChange(LibraryEntry, const char*, std::uint32_t) {}

std::int32_t CallPasswordVerify(LibraryEntry, Window) { return 1; }

}  // namespace platform
