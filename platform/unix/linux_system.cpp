// The display-free part of platform/system.h on Linux, for every front end: the monotonic clock,
// the system log as the debug channel, the NT-family version word and no password libraries
// (the screen-saver host owns locking). Each front end answers the screen, the pointer, the
// saver window search and the saver-running flag itself.
#include <langinfo.h>
#include <locale.h>
#include <syslog.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "platform/system.h"
#include "platform/unix/window_timers.h"

namespace {

// Windows 10 (NT family, top bit clear), build 19041: closing never asks a password service.
constexpr std::uint32_t kNtVersionWord = 0x4A61000Au;

// The locale's time format without its seconds: "%H:%M:%S" gives "%H:%M", "%I:%M:%S %p"
// "%I:%M %p", "%H時%M分%S秒" "%H時%M分". A format without minutes gives "%H:%M".
std::string MinutesFormat(const char* localeFormat) {
    std::string format = localeFormat != nullptr ? localeFormat : "";
    for (const auto& [shorthand, full] : {std::pair<const char*, const char*>{"%T", "%H:%M:%S"},
                                          {"%r", "%I:%M:%S %p"},
                                          {"%X", "%H:%M:%S"}}) {
        for (std::size_t at; (at = format.find(shorthand)) != std::string::npos;) {
            format.replace(at, 2, full);
        }
    }
    const std::size_t seconds = format.find("%S");
    if (seconds != std::string::npos) {
        std::size_t from = seconds;
        std::size_t to = seconds + 2;
        if (from > 0 && std::strchr(":.,", format[from - 1]) != nullptr) {
            --from;  // the separator before the seconds
        } else {
            to = std::min(format.find('%', to), format.size());  // a unit after them, as 秒
        }
        format.erase(from, to - from);
    }
    if (format.find("%M") == std::string::npos) {
        return "%H:%M";
    }
    return format;
}

}  // namespace

namespace platform {

void FormatLocalTime(char* out, std::int32_t capacity) {
    if (capacity <= 0) {
        return;
    }
    out[0] = '\0';
    // The programs keep LC_TIME at "C" for their own use; the user's is read beside it.
    const locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    const locale_t times = user != static_cast<locale_t>(0)
                               ? user
                               : newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    if (times == static_cast<locale_t>(0)) {
        return;
    }
    const std::string format = MinutesFormat(nl_langinfo_l(T_FMT, times));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr &&
        strftime_l(out, static_cast<std::size_t>(capacity), format.c_str(), &local, times) == 0) {
        out[0] = '\0';
    }
    freelocale(times);
}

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
