// Start-up logic that runs before any mode.
#include "app/startup.h"

#include <cstdio>

#include "app/texts.h"
#include "platform/system.h"
#include "rain/cell_grid.h"

platform::Module instanceHandle{};

bool FindRunningSaver() {
    return platform::TopLevelWindowExists(kSaverWindowName, kSaverWindowName);
}

void FixCellGrid() {
    const platform::Size screen = platform::PrimaryScreenSize();
    cellGrid.cellWidth = 14;
    cellGrid.cellHeight = 14;
    cellGrid.maxColumns = screen.width / cellGrid.cellWidth;
    cellGrid.maxRows = screen.height / cellGrid.cellHeight + 1;
}

ParsedCommand ParseCommandLine(const char* text) {
    ParsedCommand parsed;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (*p == '-' || *p == '/') {
        ++p;
    }
    // The switch is whatever stands here, the end of the text included; we never step past a NUL.
    std::int32_t letter = *p;
    if (letter >= 'A' && letter <= 'Z') {
        letter += 32;
    }
    parsed.switchLetter = letter;
    if (*p != 0) {
        ++p;
    }
    if (*p == ':') {
        ++p;
    }
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    std::uint32_t number = 0;
    while (*p >= '0' && *p <= '9') {
        number = number * 10u + static_cast<std::uint32_t>(*p - '0');  // wraps modulo 2^32
        ++p;
    }
    parsed.hostWindow = number;
    return parsed;
}

void FormatSwitchTrace(char* out, std::int32_t switchLetter, std::uint32_t hostWindow) {
    // %c takes the low byte, as wsprintfA does; a 0 byte ends what the debug channel shows.
    std::snprintf(out, 24, kSwitchTraceFormat, static_cast<unsigned char>(switchLetter),
                  hostWindow);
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
