// Windows backend of platform/system.h: tick count, debug output, metrics, cursor, version,
// window lookup, the saver-running flag and the password libraries.
#include <windows.h>

#include "platform/system.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_wide.h"

namespace {

using PwdChangePasswordFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);
using VerifyScreenSavePwdFn = BOOL(WINAPI*)(HWND);

// GetTimeFormatW, looked up once on the saver's one thread (a plain global: no guarded static).
using TimeFormatW = int(WINAPI*)(LCID, DWORD, const SYSTEMTIME*, LPCWSTR, LPWSTR, int);
TimeFormatW timeFormat = nullptr;
bool timeFormatLookedUp = false;

}  // namespace

namespace platform {

std::uint32_t TickCount() { return GetTickCount(); }

void FormatLocalTime(char* out, std::int32_t capacity) {
    if (capacity <= 0) {
        return;
    }
    out[0] = '\0';
    // The user's time format, without seconds. Narrow text is UTF-8 on the NT family, so there
    // the wide call's text is converted; it is looked up at run time, as the other wide calls.
    if (win32::Wide() != nullptr) {
        if (!timeFormatLookedUp) {
            timeFormatLookedUp = true;
            const FARPROC found = GetProcAddress(LoadLibraryA("KERNEL32.DLL"), "GetTimeFormatW");
            timeFormat = reinterpret_cast<TimeFormatW>(reinterpret_cast<void (*)()>(found));
        }
        wchar_t wide[128];
        const int units = timeFormat != nullptr
                              ? timeFormat(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr,
                                           wide, static_cast<int>(sizeof wide / sizeof wide[0]))
                              : 0;
        if (units > 1) {
            const std::size_t length = static_cast<std::size_t>(units - 1);  // without the NUL
            if (win32::NarrowFromWide(wide, length, nullptr) < static_cast<std::size_t>(capacity)) {
                out[win32::NarrowFromWide(wide, length, out)] = '\0';
            }
        }
        return;
    }
    // The 95/98 family: the narrow call gives the ANSI code page's text, as messages are kept.
    if (GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, out, capacity) == 0) {
        out[0] = '\0';
    }
}

void WriteDebugText(const char* text) { OutputDebugStringA(text); }

// UTF-8 on the NT family, which exchanges text through the wide calls; elsewhere the ANSI code
// page's lead bytes: a lead byte and the byte after it make one character.
std::int32_t NarrowCharLength(const char* text, std::int32_t available) {
    if (win32::Wide() != nullptr) {
        return static_cast<std::int32_t>(
            win32::NarrowCharBytes(text, static_cast<std::size_t>(available < 1 ? 1 : available)));
    }
    return available >= 2 && text[1] != '\0' && IsDBCSLeadByte(static_cast<BYTE>(text[0])) ? 2 : 1;
}

Size PrimaryScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

Point CursorPosition() {
    POINT p{0, 0};
    GetCursorPos(&p);
    return {p.x, p.y};
}

void MoveCursor(Point to) { SetCursorPos(to.x, to.y); }

std::uint32_t SystemVersion() { return GetVersion(); }

bool TopLevelWindowExists(const char* className, const char* title) {
    return FindWindowExA(nullptr, nullptr, className, title) != nullptr;
}

void SetSaverRunning(bool running) {
    UINT previous = 0;  // the system may leave it unwritten; it is not used
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &previous, 0);
}

Library OpenSystemLibrary(const char* fileName) {
    return win32::From<Library>(LoadLibraryA(fileName));
}

LibraryEntry FindLibraryEntry(Library library, const char* entryName) {
    return win32::From<LibraryEntry>(GetProcAddress(win32::To<HMODULE>(library), entryName));
}

void CloseSystemLibrary(Library library) { FreeLibrary(win32::To<HMODULE>(library)); }

void CallPasswordChange(LibraryEntry entry, const char* provider, std::uint32_t ownerWindow) {
    const auto change = win32::To<PwdChangePasswordFn>(entry);
    change(provider, win32::FromCommandLineWindow(ownerWindow), 0, nullptr);
}

std::int32_t CallPasswordVerify(LibraryEntry entry, Window saverWindow) {
    const auto verify = win32::To<VerifyScreenSavePwdFn>(entry);
    return verify(win32::ToWindow(saverWindow));
}

}  // namespace platform
