// Prints the glyph mask the saver's rasterizer makes of a text on this system, one line per
// grid row ('#' ink, '.' none), so a picture of the running saver can be compared with it.
//   message_mask.exe TEXT POINTS COLUMNS ROWS
// TEXT is narrow text (UTF-8 on the NT family), or hex:XXXX... for its bytes in hexadecimal, as a
// command line in the ANSI code page cannot carry every script.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/settings.h"
#include "message/message_canvas.h"
#include "message/text_canvas.h"
#include "rain/cell_grid.h"

namespace {

std::string TextArgument(const char* argument) {
    if (std::strncmp(argument, "hex:", 4) != 0) {
        return argument;
    }
    std::string bytes;
    for (const char* p = argument + 4; p[0] != '\0' && p[1] != '\0'; p += 2) {
        const char pair[3] = {p[0], p[1], '\0'};
        bytes += static_cast<char>(std::strtol(pair, nullptr, 16));
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: message_mask TEXT POINTS COLUMNS ROWS\n");
        return 2;
    }
    const int columns = std::atoi(argv[3]);
    const int rows = std::atoi(argv[4]);
    if (columns < 1 || columns > kMaskColumns || rows < 1 || rows > kMaskRows) {
        return 2;
    }
    cellGrid.visibleColumns = columns;
    cellGrid.visibleRows = rows;
    CreateTextCanvas();
    const std::string text = TextArgument(argv[1]);
    messageCanvas.RasterizeMessage(text.c_str(), std::atoi(argv[2]));
    ReleaseTextCanvas();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            std::putchar(messageCanvas.glyphMask[MessageCanvas::Cell(c, r)] ? '#' : '.');
        }
        std::putchar('\n');
    }
    return 0;
}
