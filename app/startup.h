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

// The command line of a run the saver starts for a monitor past the main one:
//   /s monitor LEFT TOP WIDTH HEIGHT OWNER PROCESS
// the monitor's area, the saver window that takes its input and the handle of the process it
// ends with, in decimal, one blank apart. The system never writes this form; read as an
// ordinary command line it is the saver switch.
struct MonitorRunCommand {
    platform::Rect area{0, 0, 0, 0};
    std::uint32_t ownerWindow = 0;
    std::uint32_t ownerProcess = 0;
};

extern platform::Module instanceHandle;

// True when a saver window ("Glyphrain Viewer" class and title) exists in any process.
bool FindRunningSaver();

// Fixes cellWidth, cellHeight, maxColumns and maxRows from the primary screen's size.
void FixCellGrid();

// The same from the size of the screen the grid covers; the cells are those of scale 1.
void FixCellGridFor(platform::Size screen);

// The cell size, in pixels, for the glyph size setting (0: automatic; 2..8: the scale in
// halves) on a display of the given dots per inch (96: scale 1; 0: the cells stay those of
// scale 1). Automatic follows the display's scale to the pixel, from 1 to 4.
std::int32_t CellSizeFor(std::int32_t glyphSize, std::int32_t displayDpi);

// Sizes the cells at cell pixels and refits the maxima to the fixed screen.
void ScaleCellGrid(std::int32_t cell);

// Parses the switch and the number behind it; never reads past the text's NUL.
ParsedCommand ParseCommandLine(const char* text);

// True, with the run's values, when text is exactly a monitor run's command line: a width and
// height of 1..65535, a left and top within 2^24 of the origin, handles of 32 bits.
bool ParseMonitorRunCommand(const char* text, MonitorRunCommand* run);

// Writes a monitor run's command line with its NUL into out; false, leaving an empty text
// (capacity 0: nothing), when it does not fit in capacity bytes or the area is not one the
// parse accepts.
bool FormatMonitorRunCommand(char* out, std::uint32_t capacity, const MonitorRunCommand& run);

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
