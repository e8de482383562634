// For the replay test: runs the rain on a grid of the given size into the terminal encoder with
// the sequences terminfo gives for a terminal type, and prints what the terminal is sent (the
// saver screen's entry, then each frame) together with the grid each frame meant.
//
//   glyphrain_terminal_replay COLUMNS ROWS FRAMES TERM [truecolor] [ascii]
//
// Output: "replay COLUMNS ROWS", then "glyph G HEX" for each glyph's text and "style S HEX" for
// each style's whole selection, "enter LENGTH" with the entry's bytes, and per frame
// "frame LENGTH", its bytes, a newline and ROWS lines of COLUMNS cells, each two characters:
// ".." for a blank, else the glyph as a letter from 'a' and the style as a digit.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/saver_host.h"
#include "platform/terminal/terminal_screen.h"
#include "platform/terminal/terminal_tty.h"
#include "rain/cell_grid.h"
#include "rain/rain_column.h"
#include "rain/random.h"

namespace {

void PrintHex(const char* label, int index, const std::string& text) {
    std::printf("%s %d ", label, index);
    for (unsigned char c : text) {
        std::printf("%02x", c);
    }
    std::printf("\n");
}

void PrintBytes(const char* label, const char* bytes, std::size_t length) {
    std::printf("%s %zu\n", label, length);
    std::fwrite(bytes, 1, length, stdout);
    std::printf("\n");
}

terminal::CellScreen screen;  // sized for the largest grid: kept out of the stack

}  // namespace

// The rain's columns come with their frame timer; the replay makes its frames itself.
bool platform::StartWindowTimer(platform::Window, std::uint32_t, std::uint32_t) { return true; }

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s COLUMNS ROWS FRAMES TERM [truecolor] [ascii]\n", argv[0]);
        return 2;
    }
    const int columns = std::atoi(argv[1]);
    const int rows = std::atoi(argv[2]);
    const int frames = std::atoi(argv[3]);
    bool truecolor = false;
    bool ascii = false;
    for (int i = 5; i < argc; ++i) {
        truecolor = truecolor || std::strcmp(argv[i], "truecolor") == 0;
        ascii = ascii || std::strcmp(argv[i], "ascii") == 0;
    }
    if (columns < 1 || columns > terminal::kMaxColumns || rows < 1 || rows > terminal::kMaxRows ||
        frames < 0) {
        std::fprintf(stderr, "%s: a grid of 1..%d x 1..%d\n", argv[0], terminal::kMaxColumns,
                     terminal::kMaxRows);
        return 2;
    }
    terminal::Capabilities caps;
    std::string failure;
    if (!terminal::ReadCapabilities(argv[4], -1, &caps, &failure)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], failure.c_str());
        return 1;
    }
    const terminal::ColourDepth depth =
        terminal::ChooseDepth(truecolor ? "truecolor" : nullptr, caps.directColour, caps.colours,
                              !caps.setForeground.empty());
    // The default sheet's band colours.
    const terminal::Rgb bands[terminal::kStyles] = {
        {31, 65, 31}, {52, 109, 52}, {80, 163, 80}, {112, 204, 109}, {207, 255, 207}};
    const terminal::StyleSet set = terminal::BuildStyles(caps, depth, bands);
    const terminal::GlyphSet glyphSet =
        ascii ? terminal::GlyphSet::Ascii : terminal::GlyphSet::Katakana;
    std::printf("replay %d %d\n", columns, rows);
    for (int g = 0; g < terminal::kGlyphs; ++g) {
        PrintHex("glyph", g, terminal::GlyphText(glyphSet, g));
    }
    for (int s = 0; s < terminal::kStyles; ++s) {
        PrintHex("style", s, set.full[s]);
    }
    if (!terminal::ConfigureScreen(caps, glyphSet, set, &screen)) {
        std::fprintf(stderr, "%s: the styles are too long\n", argv[0]);
        return 1;
    }
    screen.Resize(columns, rows);
    const std::string enter = terminal::EnterSequence(caps, &screen);
    PrintBytes("enter", enter.data(), enter.size());

    // The grid as the core fixes it for a terminal of this size, the columns made as the saver
    // window makes them: before the window has its size, then the one beyond it reset.
    cellGrid.cellWidth = cellGrid.cellHeight = kCellWidth;
    cellGrid.maxColumns = columns + 1;
    cellGrid.maxRows = rows + 1;
    RainRandomStream().seeded = true;
    RainRandomStream().state = 0x2B1D;
    RainColumn* rain = new RainColumn[cellGrid.maxColumns];
    for (int c = 0; c < cellGrid.maxColumns; ++c) {
        rain[c].Init(cellGrid.maxRows);
    }
    cellGrid.visibleColumns = columns;
    cellGrid.visibleRows = rows;
    rain[columns].Reset(rows);

    std::string grid;
    for (int frame = 0; frame < frames; ++frame) {
        // What the frame renderer draws: each column flickered, stepped, its dirty rows drawn.
        for (int c = 0; c < columns; ++c) {
            RainColumn& column = rain[c];
            column.Flicker();
            column.Step();
            for (int r = 0; r < rows; ++r) {
                if (column.dirty[r] == 0) {
                    continue;
                }
                const CellValue v = column.cells[r];
                if (v < 0) {
                    screen.Blank(c, r);
                } else {
                    screen.Put(c, r, v & 31, column.IsHighlighted(r) ? 4 : v / 32);
                }
            }
        }
        const std::size_t length = screen.Encode();
        PrintBytes("frame", screen.Output(), length);
        grid.clear();
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const int drawn = screen.DrawnAt(c, r);
                grid += drawn < 0 ? '.' : static_cast<char>('a' + drawn % 32);
                grid += drawn < 0 ? '.' : static_cast<char>('0' + drawn / 32);
            }
            grid += '\n';
        }
        std::fwrite(grid.data(), 1, grid.size(), stdout);
    }
    delete[] rain;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
