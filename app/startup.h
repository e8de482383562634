// What the process decides before it hands over to a mode: instance handle, single instance,
// cell grid, command line with its trace, and the password change.
#pragma once

#include <cstdint>

#include "platform/handles.h"
#include "platform/system.h"

struct ParsedCommand {
    std::int32_t switchLetter = 0;  // one character's code, A..Z folded to a..z
    std::uint32_t hostWindow = 0;   // 0 when the command line gives none
};

extern platform::Module instanceHandle;

// True when a saver window ("Glyphrain Viewer" class and title) exists in any process.
bool FindRunningSaver();

// Fixes cellWidth, cellHeight, maxColumns and maxRows from the primary screen's size.
void FixCellGrid();

// Parses the switch and the number behind it; never reads past the text's NUL.
ParsedCommand ParseCommandLine(const char* text);

// ParseCommandLine with the three trace writes around it.
ParsedCommand ReadCommandLine(const char* text);

// Opens the system's password-change dialog for screen savers; 1 when its entry was found and
// called, 0 otherwise. The library is released on every path.
std::int32_t ChangeSaverPassword(std::uint32_t hostWindow);

// Loads a system library, finds the entry and returns use(entry), releasing the library on every
// path; 0 when the library or the entry is missing. The password services are reached this way.
template <typename Use>
std::int32_t CallSystemEntry(const char* libraryName, const char* entryName, Use use) {
    const platform::Library library = platform::OpenSystemLibrary(libraryName);
    if (platform::IsNone(library)) {
        return 0;
    }
    const platform::LibraryEntry entry = platform::FindLibraryEntry(library, entryName);
    const std::int32_t result = platform::IsNone(entry) ? 0 : use(entry);
    platform::CloseSystemLibrary(library);
    return result;
}

// Formats the switch trace line as the system's wsprintfA does for "**** %c %u\n"; a switch
// code of 0 ends the text there. out must hold at least 24 bytes.
void FormatSwitchTrace(char* out, std::int32_t switchLetter, std::uint32_t hostWindow);
