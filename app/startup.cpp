// Start-up logic that runs before any mode.
#include "app/startup.h"

#include "app/texts.h"
#include "platform/system.h"
#include "rain/cell_grid.h"

platform::Module instanceHandle{};

bool FindRunningSaver() {
    return platform::TopLevelWindowExists(kSaverWindowName, kSaverWindowName);
}

void FixCellGrid() { FixCellGridFor(platform::PrimaryScreenSize()); }

void FixCellGridFor(platform::Size screen) {
    cellGrid.screenWidth = screen.width;
    cellGrid.screenHeight = screen.height;
    ScaleCellGrid(kCellWidth);
}

std::int32_t CellSizeFor(std::int32_t glyphSize, std::int32_t displayDpi) {
    if (displayDpi <= 0) {
        return kCellWidth;
    }
    if (glyphSize >= 2 && glyphSize <= 8) {
        return glyphSize * kCellWidth / 2;
    }
    // Rounded to the pixel; a display's scale beyond 1..4 takes the nearest end.
    const std::int64_t cell = (std::int64_t{displayDpi} * kCellWidth + 48) / 96;
    return cell < kCellWidth ? kCellWidth
           : cell > kMaxCell ? kMaxCell
                             : static_cast<std::int32_t>(cell);
}

void ScaleCellGrid(std::int32_t cell) {
    cellGrid.cellWidth = cell;
    cellGrid.cellHeight = cell;
    cellGrid.maxColumns = cellGrid.screenWidth / cell;
    cellGrid.maxRows = cellGrid.screenHeight / cell + 1;
}

void FormatSwitchTrace(char* out, std::int32_t switchLetter, std::uint32_t hostWindow) {
    // Formatted here rather than by the C library's printf family, whose MinGW implementation
    // (floating point included) would be most of the saver's code. The format holds one %c and
    // one %u; %c takes the low byte, as wsprintfA does; a 0 byte ends what the debug channel shows.
    for (const char* f = kSwitchTraceFormat; *f != 0; ++f) {
        if (f[0] == '%' && f[1] == 'c') {
            *out++ = static_cast<char>(static_cast<unsigned char>(switchLetter));
            ++f;
        } else if (f[0] == '%' && f[1] == 'u') {
            char digits[10];
            int count = 0;
            do {
                digits[count++] = static_cast<char>('0' + hostWindow % 10u);
                hostWindow /= 10u;
            } while (hostWindow != 0);
            while (count > 0) {
                *out++ = digits[--count];
            }
            ++f;
        } else {
            *out++ = *f;
        }
    }
    *out = 0;
}

ParsedCommand ReadCommandLine(const char* text) {
    platform::WriteDebugText(kVersionTrace);
    platform::WriteDebugText(text);
    const ParsedCommand parsed = ParseCommandLine(text);
    char line[24];
    FormatSwitchTrace(line, parsed.switchLetter, parsed.hostWindow);
    platform::WriteDebugText(line);
    return parsed;
}

std::int32_t ChangeSaverPassword(std::uint32_t hostWindow) {
    // The change counts as made once the entry was called, whatever the user did in its dialog.
    return CallSystemEntry(kPasswordChangeLibrary, kPasswordChangeEntry,
                           [hostWindow](platform::LibraryEntry entry) {
                               platform::CallPasswordChange(entry, kPasswordProvider, hostWindow);
                               return 1;
                           });
}
