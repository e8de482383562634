// The rasterizer on the real platform: a real font's text thresholded into the mask, the block
// read against single-pixel reads, and revealed cells copied into a real window.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "message/message_canvas.h"
#include "message/text_canvas.h"
#include "platform/text_canvas.h"
#include "platform/win32/win32_handles.h"
#include "rain/cell_grid.h"
#include "rain/random.h"

namespace {

// "HELLO WORLD" in Liberation Sans Bold at -16 (12 points at 96 dpi), 72 columns: mask rows
// 0..31 over columns 0..71, '#' for ink. Anti-aliased grey edges fall either side of the
// threshold, so this is the exact picture of this face and renderer.
const char* const kHelloWorldMask[] = {
#include "fixtures/hello_world_mask.inc"
};

// Gives each test a fresh text canvas, a grid of 72 by 40 cells and bold Liberation Sans as the
// message font. The tests then follow a message through its stages: the text is drawn on the
// canvas and thresholded into glyphMask, and cells that are set in both glyphMask and revealMask
// are copied from a sheet into a window.
class Win32TextCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resets come first, since messageCanvas, settings and cellGrid are globals that keep
        // what the previous test left.
        ResetMessageCanvas();
        ResetSettings();
        ResetCellGrid();
        cellGrid.cellWidth = cellGrid.cellHeight = 14;
        cellGrid.maxColumns = cellGrid.visibleColumns = 72;
        cellGrid.maxRows = cellGrid.visibleRows = 40;
        std::strcpy(settings.FontName, "Liberation Sans");
        settings.FontBold = 1;
        CreateTextCanvas();
    }
    void TearDown() override { ReleaseTextCanvas(); }

    // Turns one mask row into text, '#' for a 1 and '.' for anything else, so that a mismatch
    // prints as a readable picture.
    static std::string MaskRow(std::int32_t row, std::int32_t width) {
        std::string out;
        for (std::int32_t x = 0; x < width; ++x) {
            out += messageCanvas.glyphMask[MessageCanvas::Cell(x, row)] == 1 ? '#' : '.';
        }
        return out;
    }

    static HDC CanvasContext() { return win32::ToContext(textCanvas.memoryContext); }
};

TEST_F(Win32TextCanvasTest, CanvasHasTheDisplaysFormatAndReadsInvalidOutside) {
    BITMAP shape{};
    ASSERT_EQ(GetObjectA(win32::To<HBITMAP>(textCanvas.bitmap), sizeof shape, &shape),
              static_cast<int>(sizeof shape));
    EXPECT_EQ(shape.bmWidth, 256);
    EXPECT_EQ(shape.bmHeight, 768);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(shape.bmBitsPixel, GetDeviceCaps(screen, BITSPIXEL));
    ReleaseDC(nullptr, screen);
    // The canvas is 256 by 768, so x = 256 and y = 768 are the first positions outside it.
    EXPECT_EQ(platform::ReadPixel(textCanvas.memoryContext, 256, 0), platform::kInvalidColour);
    EXPECT_EQ(platform::ReadPixel(textCanvas.memoryContext, 0, 768), platform::kInvalidColour);
}

TEST_F(Win32TextCanvasTest, RealFontTextMatchesItsThresholdedPicture) {
    // The picture belongs to one face at one size: make sure that is what the platform gives.
    const platform::DrawContext screen = platform::AcquireScreenContext();
    ASSERT_EQ(platform::VerticalDotsPerInch(screen), 96);
    platform::ReleaseScreenContext(screen);
    // At 96 dpi 12 points are 12 * 96 / 72 = 16 pixels; the minus sign asks for that character
    // height without internal leading.
    const platform::Font font = platform::CreateMessageFont(-16, 700, "Liberation Sans");
    const platform::Font previous = platform::SelectFont(textCanvas.memoryContext, font);
    char chosen[LF_FACESIZE] = {};
    // Windows silently substitutes another face when the named one is missing, so the face really
    // selected is read back.
    GetTextFaceA(CanvasContext(), sizeof chosen, chosen);
    // The font is taken out of the context and deleted before the check, so a failure leaves
    // nothing selected.
    platform::SelectFont(textCanvas.memoryContext, previous);
    platform::DeleteFont(font);
    ASSERT_STREQ(chosen, "Liberation Sans") << "the fonts-liberation package provides it";

    messageCanvas.RasterizeMessage("HELLO WORLD", 12);
    std::string picture;
    for (std::int32_t row = 0; row < 32; ++row) {
        picture.append(MaskRow(row, 72)).append("\n");
    }
    std::string expected;
    for (const char* row : kHelloWorldMask) {
        expected.append(row).append("\n");
    }
    EXPECT_EQ(picture, expected);
    // The picture covers 72 columns and 32 rows; the mask rows below it must be empty over their
    // full width of 256. The assertion stops at the first row that is not.
    for (std::int32_t row = 32; row < 256; ++row) {
        ASSERT_EQ(MaskRow(row, 256), std::string(256, '.')) << row;
    }
    EXPECT_STREQ(messageCanvas.text, "HELLO WORLD");

    // The font was put back: the canvas holds the system font again.
    char face[LF_FACESIZE] = {};
    // Reads the face again after RasterizeMessage, since a font left selected could not be deleted
    // properly.
    GetTextFaceA(CanvasContext(), sizeof face, face);
    EXPECT_STRNE(face, "Liberation Sans");
}

TEST_F(Win32TextCanvasTest, BlockReadGivesWhatPixelReadsGive) {
    // Lets the text use the whole canvas width instead of the fixture's 72 columns.
    cellGrid.visibleColumns = 256;
    messageCanvas.RasterizeMessage("The quick brown fox jumps over the lazy dog 0123456789", 30);
    // Static because 196608 colours are too much for the default stack of 1 MiB.
    static platform::PackedColour block[256 * 768];
    ASSERT_TRUE(platform::ReadCanvasRows(textCanvas.memoryContext, textCanvas.bitmap, 768, block));
    std::int32_t mismatches = 0, grey = 0;
    for (std::int32_t y = 0; y < 768; ++y) {
        for (std::int32_t x = 0; x < 256; ++x) {
            const platform::PackedColour pixel =
                platform::ReadPixel(textCanvas.memoryContext, x, y);
            // The block holds rows from the top down, 256 colours each, so pixel (3, 2) is element
            // 2 * 256 + 3 = 515.
            mismatches += pixel != block[y * 256 + x];
            grey += pixel != 0 && pixel != 0xFFFFFF;
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(grey, 0) << "anti-aliased edges exercise more than black and white";

    // Fewer rows give the same top rows.
    static platform::PackedColour top[256 * 768];
    ASSERT_TRUE(platform::ReadCanvasRows(textCanvas.memoryContext, textCanvas.bitmap, 30, top));
    for (std::int32_t i = 0; i < 30 * 256; ++i) {
        // The index splits back into column and row for the message: 515 is printed as 3,2.
        ASSERT_EQ(top[i], block[i]) << i % 256 << "," << i / 256;
    }
    // The canvas is selected again afterwards.
    EXPECT_EQ(GetCurrentObject(CanvasContext(), OBJ_BITMAP), win32::To<HBITMAP>(textCanvas.bitmap));
}

// Builds its own sheet and masks, draws once and compares all 32 cells pixel by pixel: revealed
// ones with their glyph block, the rest with black.
TEST_F(Win32TextCanvasTest, RevealedCellsAreCopiedIntoARealWindow) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "GlyphrainRevealTest";
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RegisterClassA(&windowClass);
    HWND window =
        CreateWindowExA(WS_EX_TOPMOST, "GlyphrainRevealTest", "", WS_POPUP | WS_VISIBLE, 0, 0,
                        14 * 8, 14 * 4, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    UpdateWindow(window);
    HDC windowContext = GetDC(window);
    RECT all{0, 0, 14 * 8, 14 * 4};
    // Cells that are not drawn are expected to read as 0, so the window must be black before the
    // call.
    FillRect(windowContext, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

    // A sheet whose highlight band holds a distinct block per glyph.
    HDC sheet = CreateCompatibleDC(windowContext);
    HBITMAP sheetBitmap = CreateCompatibleBitmap(windowContext, 364, 70);
    HGDIOBJ held = SelectObject(sheet, sheetBitmap);
    for (std::int32_t g = 0; g < 26; ++g) {
        for (std::int32_t y = 0; y < 14; ++y) {
            for (std::int32_t x = 0; x < 14; ++x) {
                // The highlight band is the 14 rows from 56. Red rises by 9 with each glyph, up to
                // 225, so a wrong glyph shows; green and blue change with x and y, so a shifted
                // copy shows too.
                SetPixelV(sheet, 14 * g + x, 56 + y,
                          RGB(g * 9, (x * 17) & 0xFF, (y * 17 + g) & 0xFF));
            }
        }
    }

    cellGrid.visibleColumns = 8;
    cellGrid.visibleRows = 4;
    // Includes the first and last cells of the 8 by 4 grid, (0, 0) and (7, 3).
    const std::int32_t shown[][2] = {{0, 0}, {3, 1}, {7, 3}};
    for (const auto& cell : shown) {
        messageCanvas.glyphMask[MessageCanvas::Cell(cell[0], cell[1])] = 1;
        messageCanvas.revealMask[MessageCanvas::Cell(cell[0], cell[1])] = 1;
    }
    // Checks that ink alone is not enough: this cell must stay black because its revealMask is not
    // set.
    messageCanvas.glyphMask[MessageCanvas::Cell(5, 2)] = 1;  // ink, not revealed
    RainRandomStream() = RandomStream{0x4321, true};
    // A copy taken before drawing, so it yields the same numbers that DrawRevealedCells takes from
    // the rain's stream.
    RandomStream mirror = RainRandomStream();
    messageCanvas.DrawRevealedCells(win32::FromContext(windowContext), win32::FromContext(sheet));
    GdiFlush();

    std::int32_t wrong = 0;
    for (std::int32_t column = 0; column < 8; ++column) {
        for (std::int32_t row = 0; row < 4; ++row) {
            // One number is taken for each cell, drawn or not, column by column and from the top
            // down. The drawing must use the stream in the same order; if it skipped hidden cells
            // or went row by row, the glyphs after that point would differ.
            const std::int32_t glyph = mirror.Next() % 26;
            bool drawn = false;
            for (const auto& cell : shown) {
                drawn = drawn || (cell[0] == column && cell[1] == row);
            }
            for (std::int32_t y = 0; y < 14; ++y) {
                for (std::int32_t x = 0; x < 14; ++x) {
                    // The colour is read back from the sheet, not computed again, because a
                    // display with fewer colours may have rounded what SetPixelV stored.
                    const COLORREF want = drawn ? GetPixel(sheet, 14 * glyph + x, 56 + y) : 0;
                    wrong += GetPixel(windowContext, 14 * column + x, 14 * row + y) != want;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);

    // The sheet bitmap must leave its context before it can be deleted.
    SelectObject(sheet, held);
    DeleteObject(sheetBitmap);
    DeleteDC(sheet);
    ReleaseDC(window, windowContext);
    DestroyWindow(window);
}

}  // namespace
