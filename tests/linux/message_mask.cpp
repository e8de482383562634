// A test helper: prints the rasterizer's glyph mask of a text as glyphrain computes it on this
// display with the default font, one line of '#' (ink) and '.' per mask row.
//   message_mask TEXT POINTS COLUMNS ROWS
#include <cstdio>
#include <cstdlib>

#include "config/settings.h"
#include "message/message_canvas.h"
#include "message/text_canvas.h"
#include "platform/linux/x11_shared.h"
#include "rain/cell_grid.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: message_mask TEXT POINTS COLUMNS ROWS\n");
        return 2;
    }
    const int columns = std::atoi(argv[3]);
    const int rows = std::atoi(argv[4]);
    cellGrid.visibleColumns = columns;
    cellGrid.visibleRows = rows;
    CreateTextCanvas();
    messageCanvas.RasterizeMessage(argv[1], std::atoi(argv[2]));
    ReleaseTextCanvas();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            std::putchar(messageCanvas.InkAt(c, r) ? '#' : '.');
        }
        std::putchar('\n');
    }
    x11::CloseDisplay();
    return 0;
}
