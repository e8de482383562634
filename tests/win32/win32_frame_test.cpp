// Frames rendered into a real window from the real glyph sheet, read back pixel by pixel: drawn
// straight on the window, and on the window's memory bitmap with one copy per frame.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "config/settings.h"
#include "message/message_cycle.h"
#include "platform/win32/win32_back_buffer.h"
#include "platform/win32/win32_handles.h"
#include "rain/cell_grid.h"
#include "rain/rain_column.h"
#include "rain/random.h"
#include "render/frame_renderer.h"
#include "render/glyph_sheet.h"

namespace {

// At 14 pixels a cell these give a window of 112 by 56 pixels, so every pixel can be compared.
constexpr std::int32_t kColumns = 8, kRows = 4;

// What a screen cell should show: black, or the sheet block at (sx, sy).
struct Expected {
    // A cell that no frame draws keeps this default, which matches the black the window is filled
    // with before the first frame.
    bool blank = true;
    std::int32_t sx = 0, sy = 0;
};

// Keeps its own model of the screen from the cells each frame marks dirty, then compares the model
// with the window once, after the last frame. The ASSERT macros return from the function they
// stand in, so it has to return void.
void RenderAndCompare(bool throughBitmap) {
    ResetSettings();
    ResetCellGrid();
    ResetRainColumns();
    ResetGlyphSheet();
    ResetMessageCycle();
    // A fixed seed gives both modes the same rain.
    RainRandomStream() = RandomStream{0x2bad, true};

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "GlyphrainFrameTest";
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RegisterClassA(&windowClass);
    // A popup without a border has a client area of exactly the size asked for, and being topmost
    // keeps other windows from covering the pixels read back.
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "GlyphrainFrameTest", "", WS_POPUP | WS_VISIBLE, 0,
                                  0, 14 * kColumns, 14 * kRows, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    UpdateWindow(window);
    if (throughBitmap) {
        // What the saver window's size handler does; the bitmap starts black, as the window.
        win32::ResizeBackBuffer(window, 14 * kColumns, 14 * kRows);
    }
    HDC painted = GetDC(window);
    RECT all{0, 0, 14 * kColumns, 14 * kRows};
    FillRect(painted, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window, painted);

    const platform::Window saver = win32::FromWindow(window);
    OpenGlyphSheet(win32::From<platform::Module>(GetModuleHandleA(nullptr)), saver);
    ASSERT_FALSE(platform::IsNone(glyphSheet.bitmap));
    cellGrid.cellWidth = cellGrid.cellHeight = 14;
    cellGrid.maxColumns = kColumns + 1;
    cellGrid.maxRows = kRows + 1;
    CreateRainColumns(saver);
    KillTimer(window, RainTimerId);  // frames are driven by hand here
    cellGrid.visibleColumns = kColumns;
    cellGrid.visibleRows = kRows;
    for (std::int32_t c = 0; c < kColumns; ++c) {
        rainColumns[c].startDelay = 0;
    }

    // Stored column by column: column 2, row 3 is entry 2 * 4 + 3 = 11.
    std::vector<Expected> screen(kColumns * kRows);
    std::int32_t glyphs = 0, blanks = 0;
    for (std::int32_t frame = 0; frame < 40; ++frame) {
        RenderFrame(saver);
        for (std::int32_t c = 0; c < kColumns; ++c) {
            for (std::int32_t r = 0; r < kRows; ++r) {
                const RainColumn& column = rainColumns[c];
                // A cell that is not dirty keeps what an earlier frame put there, so its
                // expectation stays too.
                if (column.dirty[r] == 0) {
                    continue;
                }
                const CellValue v = column.cells[r];
                Expected& cell = screen[c * kRows + r];
                cell.blank = v < 0;
                cell.sx = 14 * (v & 31);
                // The sheet holds 32 glyphs a row: value 37 is at sx 70, sy 14. A highlighted cell
                // keeps its sx but takes the row at 56, whatever v / 32 gives.
                cell.sy = column.IsHighlighted(r) ? 56 : 14 * (v / 32);
                ++(cell.blank ? blanks : glyphs);
            }
        }
    }
    // Without both kinds of cell the comparison below could pass on a screen that is all black.
    EXPECT_GT(glyphs, 0);
    EXPECT_GT(blanks, 0);

    HDC windowContext = GetDC(window);
    HDC sheet = win32::ToContext(glyphSheet.memoryContext);
    std::int32_t wrong = 0;
    for (std::int32_t c = 0; c < kColumns; ++c) {
        for (std::int32_t r = 0; r < kRows; ++r) {
            const Expected& cell = screen[c * kRows + r];
            for (std::int32_t y = 0; y < 14; ++y) {
                for (std::int32_t x = 0; x < 14; ++x) {
                    const COLORREF want =
                        cell.blank ? RGB(0, 0, 0) : GetPixel(sheet, cell.sx + x, cell.sy + y);
                    // Counts differing pixels, out of 8 * 4 * 14 * 14 = 6272, instead of reporting
                    // each one.
                    wrong += GetPixel(windowContext, 14 * c + x, 14 * r + y) != want;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    ReleaseDC(window, windowContext);
    // Called in both modes, also when no bitmap was made.
    win32::ReleaseBackBuffer();

    CloseGlyphSheet();
    ResetRainColumns();
    ResetCellGrid();
    // A class can be unregistered only after its last window is gone, and the second run registers
    // the same name again.
    DestroyWindow(window);
    UnregisterClassA("GlyphrainFrameTest", windowClass.hInstance);
}

TEST(Win32FrameTest, FramesCopyExactlyTheRainsCellsIntoTheWindow) {
    for (const bool throughBitmap : {false, true}) {
        SCOPED_TRACE(throughBitmap ? "through the memory bitmap" : "straight on the window");
        RenderAndCompare(throughBitmap);
    }
}

}  // namespace
