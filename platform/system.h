// System services: clock, debug channel, screen metrics, cursor, OS family, saver-wide flags and
// the password libraries that are loaded at run time.
#pragma once

#include <cstdint>

#include "platform/handles.h"

namespace platform {

// ---- clock and debug output ----

// Milliseconds since the system started; wraps. Only its low 16 bits seed the random streams.
std::uint32_t TickCount();

// The local time of day, hours and minutes, in the user's format for times, as narrow text
// with its NUL in capacity bytes; an empty text when it cannot be had.
void FormatLocalTime(char* out, std::int32_t capacity);

// Writes a NUL-terminated text to the debug channel exactly as given, adding nothing.
void WriteDebugText(const char* text);

// ---- screen and cursor ----

// Width and height of the primary display in pixels.
Size PrimaryScreenSize();

// The cursor position in screen coordinates. Leaves {0, 0} when it cannot be read.
Point CursorPosition();

// Moves the cursor; the system may limit the point to the screen. Failure is not reported.
void MoveCursor(Point to);

// ---- operating system ----

// The raw 32-bit version word; its top bit is set on the Windows 95/98 family.
std::uint32_t SystemVersion();

// True when a top-level window with exactly this class name and title exists, in any process.
bool TopLevelWindowExists(const char* className, const char* title);

// Tells the system whether a screen saver is running. The previous state is not returned.
void SetSaverRunning(bool running);

// ---- narrow text ----

// The length in bytes of the whole character of the narrow code page that begins at text, which
// runs on for available bytes (at least 1): a UTF-8 sequence on Linux; a lead byte and the byte
// after it on a double-byte Windows code page. A byte that begins no whole character is one.
std::int32_t NarrowCharLength(const char* text, std::int32_t available);

// ---- libraries loaded at run time ----

// Loads a system library by file name; none when it cannot be loaded.
Library OpenSystemLibrary(const char* fileName);

// Looks up an exported entry by name; none when the library has no such entry.
LibraryEntry FindLibraryEntry(Library library, const char* entryName);

// Releases a library opened above.
void CloseSystemLibrary(Library library);

// Calls a "PwdChangePasswordA" entry: provider text, owner window handle, then 0 and 0.
// Its result is not reported.
void CallPasswordChange(LibraryEntry entry, const char* provider, std::uint32_t ownerWindow);

// Calls a "VerifyScreenSavePwd" entry with the saver window; non-zero allows closing.
std::int32_t CallPasswordVerify(LibraryEntry entry, Window saverWindow);

}  // namespace platform
