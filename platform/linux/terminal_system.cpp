// Terminal backend of platform/system.h: the monotonic clock, the system log as the debug
// channel, and a screen as large as the largest grid the terminal front end draws. There is no
// pointer, no other saver window to find and no password service.
#include <syslog.h>
#include <time.h>

#include "platform/linux/terminal_tty.h"
#include "platform/system.h"
#include "render/glyph_sheet.h"

namespace {

// Windows 10 (NT family, top bit clear): closing never asks a password service.
constexpr std::uint32_t kNtVersionWord = 0x4A61000Au;

}  // namespace

namespace platform {

std::uint32_t TickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);  // wraps, as the Windows tick count
}

void WriteDebugText(const char* text) {
    // The system log at debug priority: standard error is the terminal the rain is on.
    static bool opened = false;
    if (!opened) {
        openlog("glyphrain", LOG_PID, LOG_USER);
        opened = true;
    }
    syslog(LOG_DEBUG, "%s", text);
}

Size PrimaryScreenSize() {
    // The core fixes its grid from the screen: one cell more across than it shows, and as many
    // rows as it shows, so that the largest visible grid is the run's largest.
    int columns = 0;
    int rows = 0;
    terminal::LargestGrid(&columns, &rows);
    return Size{(columns + 1) * kSheetCell, rows * kSheetCell};
}

Point CursorPosition() { return Point{0, 0}; }

void MoveCursor(Point) {}

std::uint32_t SystemVersion() { return kNtVersionWord; }

bool TopLevelWindowExists(const char*, const char*) { return false; }

void SetSaverRunning(bool) {}

Library OpenSystemLibrary(const char*) { return Library{}; }

LibraryEntry FindLibraryEntry(Library, const char*) { return LibraryEntry{}; }

void CloseSystemLibrary(Library) {}

void CallPasswordChange(LibraryEntry, const char*, std::uint32_t) {}

std::int32_t CallPasswordVerify(LibraryEntry, Window) { return 1; }

}  // namespace platform
