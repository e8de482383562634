// Prints the glyph mask the saver's rasterizer makes of a text on this system, one line per
// grid row ('#' ink, '.' none), so a picture of the running saver can be compared with it.
//   message_mask.exe TEXT POINTS COLUMNS ROWS
#include <cstdio>
#include <cstdlib>

#include "config/settings.h"
#include "message/message_canvas.h"
#include "message/text_canvas.h"
#include "rain/cell_grid.h"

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
    messageCanvas.RasterizeMessage(argv[1], std::atoi(argv[2]));
    ReleaseTextCanvas();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            std::putchar(messageCanvas.glyphMask[MessageCanvas::Cell(c, r)] ? '#' : '.');
        }
        std::putchar('\n');
    }
    return 0;
}
