// The display-free part of platform/system.h on Linux, for every front end: the monotonic clock,
// the system log as the debug channel, the NT-family version word and no password libraries
// (the screen-saver host owns locking). Each front end answers the screen, the pointer, the
// saver window search and the saver-running flag itself.
#include <syslog.h>

#include "platform/system.h"
#include "platform/unix/window_timers.h"

namespace {

// Windows 10 (NT family, top bit clear), build 19041: closing never asks a password service.
constexpr std::uint32_t kNtVersionWord = 0x4A61000Au;

}  // namespace

namespace platform {

std::uint32_t TickCount() {
    return static_cast<std::uint32_t>(unixshared::NowMs());  // wraps, as the Windows tick count
}

void WriteDebugText(const char* text) {
    // The system log at debug priority: hosts show a hack's standard error on the screen, and a
    // terminal saver's standard error is the terminal the rain is on.
    static bool opened = false;
    if (!opened) {
        openlog("glyphrain", LOG_PID, LOG_USER);
        opened = true;
    }
    syslog(LOG_DEBUG, "%s", text);
}

std::uint32_t SystemVersion() { return kNtVersionWord; }

// No system libraries are loaded at run time: the password services do not exist here, so the
// password change answers 0 and every close is allowed by the NT-family version word.
Library OpenSystemLibrary(const char*) { return Library{}; }

LibraryEntry FindLibraryEntry(Library, const char*) { return LibraryEntry{}; }

void CloseSystemLibrary(Library) {}

void CallPasswordChange(LibraryEntry, const char*, std::uint32_t) {}

std::int32_t CallPasswordVerify(LibraryEntry, Window) { return 1; }

}  // namespace platform
