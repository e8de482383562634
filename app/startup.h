// What the process decides before it hands over to a mode: instance handle, single instance,
// cell grid, command line with its trace, and the password change.
#pragma once

#include <cstdint>

#include "platform/handles.h"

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

// Formats the switch trace line as the system's wsprintfA does for "**** %c %u\n"; a switch
// code of 0 ends the text there. out must hold at least 24 bytes.
void FormatSwitchTrace(char* out, std::int32_t switchLetter, std::uint32_t hostWindow);
