// The rasterizer against the fake canvas: font request, scan threshold and row compaction, mask
// bounds, the kept text, and the mask preview.
#include "message/message_canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "message/text_canvas.h"
#include "platform/fake/fake.h"
#include "rain/cell_grid.h"
#include "tests/unit/core_test.h"

namespace {

// Checks how a message text becomes the 256 x 256 glyph mask that the overlay draws from. The
// fixture starts from CoreTest's state, sizes a 72 x 40 grid and creates the text canvas, so a
// test only has to describe the ink that the fake's text drawing will leave. RasterizeMessage then
// selects a font, draws, reads the canvas back and compacts the rows, and the tests compare the
// mask, the kept text or the fake's call log. settings, cellGrid and messageCanvas are globals
// shared by the tests, so the base reset must run before the fixture writes to them.
class MessageCanvasTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        cellGrid.cellWidth = cellGrid.cellHeight = 14;
        // The visible column count sets how wide the canvas is filled, wrapped and read back, so
        // the 72 here returns in the expected call log and in the pixel-read count.
        cellGrid.maxColumns = cellGrid.visibleColumns = 72;
        cellGrid.maxRows = cellGrid.visibleRows = 40;
        CreateTextCanvas();
    }
    void TearDown() override { ReleaseTextCanvas(); }

    // Mask row r over columns 0..width-1 as '#' for 1 and '.' for 0.
    static std::string MaskRow(std::int32_t row, std::int32_t width) {
        std::string out;
        for (std::int32_t x = 0; x < width; ++x) {
            // Only a cell of exactly 1 prints as '#'; any other value looks empty here, as it does
            // to the drawing code.
            out += messageCanvas.glyphMask[MessageCanvas::Cell(x, row)] == 1 ? '#' : '.';
        }
        return out;
    }

    static std::int32_t InkCells() {
        std::int32_t n = 0;
        // Adds the cell values themselves, so the result is a cell count only while the mask holds
        // nothing but 0 and 1.
        for (std::uint8_t cell : messageCanvas.glyphMask) {
            n += cell;
        }
        return n;
    }
};

TEST_F(MessageCanvasTest, CallsRunInOrderAndReleaseWhatTheyTake) {
    std::strcpy(settings.FontName, "Liberation Sans");
    fake::CallLog().clear();  // the canvas creation's calls
    messageCanvas.RasterizeMessage("HELLO", 12);
    // The order matters at the end: the earlier font is selected back before the new one is
    // deleted, because a font must not be deleted while a drawing context still has it selected.
    // 12 points at 96 dpi give the height -16, and the 5 is the length of HELLO.
    const std::vector<std::string> expected = {
        "AcquireScreenContext()", "CreateMessageFont(-16,700,Liberation Sans)",
        "SelectFont(32769)",      "FillWhite(72,768)",
        "DrawWrappedText(5,72)",  "SelectFont(0)",
        "DeleteFont(32769)",      "ReleaseScreenContext()"};
    EXPECT_EQ(fake::CallLog(), expected);
    EXPECT_EQ(fake::TextCanvas().screenContextsHeld, 0);
    EXPECT_EQ(fake::TextCanvas().selectedFont, platform::Font{});
}

TEST_F(MessageCanvasTest, FontHeightFollowsDotsPerInchAndWeightFollowsBold) {
    struct Case {
        std::int32_t dpi, points, bold, height, weight;
    };
    // The height is minus points x dpi / 72, rounded to the nearest whole number: 8 x 96 / 72 =
    // 10.67 gives -11, while 8 x 120 / 72 = 13.33 gives -13. A bold value of 5 shows that any
    // non-zero setting means weight 700.
    const Case cases[] = {{96, 8, 1, -11, 700},  {96, 12, 0, -16, 400},  {96, 30, 5, -40, 700},
                          {120, 8, 0, -13, 400}, {120, 12, 1, -20, 700}, {120, 30, 0, -50, 400}};
    for (const Case& c : cases) {
        fake::TextCanvas().dotsPerInch = c.dpi;
        settings.FontBold = c.bold;
        messageCanvas.RasterizeMessage("A", c.points);
        const auto& font = fake::TextCanvas().fontsCreated.back();
        EXPECT_EQ(font.height, c.height) << c.dpi << " dpi, " << c.points << " pt";
        EXPECT_EQ(font.weight, c.weight);
        EXPECT_EQ(font.faceName, "MS Sans Serif");
    }
}

TEST_F(MessageCanvasTest, ScanKeepsTopGapAndShrinksEachBlankRunToOneRow) {
    fake::TextCanvasState& canvas = fake::TextCanvas();
    canvas.inkTop = 4;
    // The picture starts at canvas row 4, so its ink lies on rows 4, 5, 9 and 12. The three blank
    // rows 6 to 8 and the two blank rows 10 and 11 shrink to one each, which moves the last two
    // ink rows up to mask rows 7 and 9.
    canvas.inkPicture = {"..##.", "#...#", ".....", ".....", ".....", "##+##", ".", ".", "#"};
    canvas.textHeight = 20;  // blank rows at the end add a single empty row
    messageCanvas.RasterizeMessage("TWO LINES", 12);
    for (std::int32_t row = 0; row < 4; ++row) {
        EXPECT_EQ(MaskRow(row, 72), std::string(72, '.')) << row;
    }
    EXPECT_EQ(MaskRow(4, 6), "..##..");
    EXPECT_EQ(MaskRow(5, 6), "#...#.");
    EXPECT_EQ(MaskRow(6, 6), "......");
    EXPECT_EQ(MaskRow(7, 6), "#####.");
    EXPECT_EQ(MaskRow(8, 6), "......");
    EXPECT_EQ(MaskRow(9, 6), "#.....");
    EXPECT_EQ(InkCells(), 2 + 2 + 5 + 1);
}

TEST_F(MessageCanvasTest, ThresholdSplitsInkFromBackground) {
    fake::TextCanvasState& canvas = fake::TextCanvas();
    // The packed value is compared as one unsigned number, so blue decides first: blue 96 with
    // red and green 0 (0x600000) is still below 0x606060 and counts as ink.
    canvas.inkColours = {{'a', 0x606060}, {'b', 0x5F5F5F}, {'c', 0x5FFFFF}, {'d', 0x600000},
                         {'e', 0x000000}, {'f', 0x606061}, {'g', 0x610000}, {'h', 0xFFFFFF}};
    // One column per colour. Only b to e are below the limit: c counts as ink although its red and
    // green are full, and a, equal to the limit, is already background.
    canvas.inkPicture = {"abcdefgh"};
    messageCanvas.RasterizeMessage("X", 12);
    EXPECT_EQ(MaskRow(0, 8), ".####...");
}

TEST_F(MessageCanvasTest, EmptyTextOrNoHeightLeavesMaskEmpty) {
    // Old ink and old text are planted first, so the test shows that an empty message clears both
    // and does not merely leave them alone.
    messageCanvas.glyphMask[MessageCanvas::Cell(3, 3)] = 1;
    std::strcpy(messageCanvas.text, "old");
    fake::TextCanvas().inkPicture = {"####"};
    // With a text height of zero there is no row to scan, so the canvas must not be read at all,
    // even though the picture holds ink.
    fake::TextCanvas().textHeight = 0;
    messageCanvas.RasterizeMessage("", 12);
    EXPECT_EQ(InkCells(), 0);
    EXPECT_STREQ(messageCanvas.text, "");
    EXPECT_EQ(fake::TextCanvas().pixelReads + fake::TextCanvas().blockReads, 0);
    messageCanvas.RasterizeMessage(nullptr, 12);  // treated as an empty text
    EXPECT_EQ(fake::TextCanvas().textsDrawn.back(), "");
}

TEST_F(MessageCanvasTest, OnlyVisibleColumnsAreReadAndRevealMaskIsKept) {
    messageCanvas.revealMask[MessageCanvas::Cell(7, 9)] = 1;
    messageCanvas.glyphMask[MessageCanvas::Cell(200, 0)] = 1;
    fake::SetCanvasPixel(100, 0, 0);  // beyond the filled columns: left black, never read
    fake::TextCanvas().inkPicture = {std::string(200, '#')};  // drawing clips to the rectangle
    messageCanvas.ClearGlyphMask();                           // harmless before a rasterization
    messageCanvas.RasterizeMessage("WIDE", 12);
    EXPECT_EQ(MaskRow(0, 72), std::string(72, '#'));
    // Counts the whole mask, so it also proves that the stale cell at column 200 is gone and that
    // the black pixel at column 100 was not taken for ink.
    EXPECT_EQ(InkCells(), 72);
    EXPECT_EQ(messageCanvas.revealMask[MessageCanvas::Cell(7, 9)], 1);
}

TEST_F(MessageCanvasTest, HugeGridAndTallTextStayInsideTheMasks) {
    cellGrid.visibleColumns = 400;  // wider than the canvas and the masks
    cellGrid.visibleRows = 300;
    fake::TextCanvasState& canvas = fake::TextCanvas();
    canvas.inkPicture.assign(768, std::string(400, '#'));
    canvas.textHeight = 5000;
    messageCanvas.RasterizeMessage("TALL", 30);
    EXPECT_EQ(InkCells(), 256 * 256);  // rows from 256 on and columns past 255 are dropped

    // Ink first found below mask row 255 lands nowhere.
    canvas.inkTop = 300;
    // The gap above the first ink is kept at full height and not compacted, so ink on canvas row
    // 300 would belong on mask row 300, past the last row 255. The full mask of the previous call
    // must be cleared all the same.
    canvas.inkPicture = {"###"};
    canvas.textHeight = 310;
    messageCanvas.RasterizeMessage("LOW", 12);
    EXPECT_EQ(InkCells(), 0);
}

TEST_F(MessageCanvasTest, LongTextIsDrawnWholeButKeptToSixtyThreeCharacters) {
    fake::System().codePage = fake::NarrowCodePage::Utf8;
    std::string longText;
    for (int i = 0; i < 85; ++i) {
        longText += "\xE6\x97\xA5";  // 255 bytes of three-byte characters
    }
    messageCanvas.RasterizeMessage(longText.c_str(), 12);
    EXPECT_EQ(fake::TextCanvas().textsDrawn.back(), longText);
    // The limit counts characters, not bytes: 63 characters of three bytes keep 189 bytes, and no
    // character is split.
    EXPECT_EQ(std::string(messageCanvas.text), longText.substr(0, 63 * 3));
    messageCanvas.RasterizeMessage("short", 12);
    // Compares the whole array, not just the string, so leftovers of the longer text after the
    // terminator would fail here.
    EXPECT_EQ(std::string(messageCanvas.text, sizeof messageCanvas.text),
              std::string("short") + std::string(sizeof messageCanvas.text - 5, '\0'));
}

TEST_F(MessageCanvasTest, UnterminatedFontNameIsCutAtItsField) {
    // Leaves no terminator anywhere in the field, so the name's length has to come from a bound
    // and not from a search for the zero.
    std::memset(settings.FontName, 'F', sizeof settings.FontName);
    messageCanvas.RasterizeMessage("A", 12);
    EXPECT_EQ(fake::TextCanvas().fontsCreated.back().faceName, std::string(31, 'F'));
}

TEST_F(MessageCanvasTest, BlockReadAndPixelReadGiveTheSameMask) {
    fake::TextCanvasState& canvas = fake::TextCanvas();
    canvas.inkTop = 2;
    canvas.inkPicture = {"#.+.-#", "", "", ".#####", "+", "", "", "##"};
    messageCanvas.RasterizeMessage("A B", 12);
    // Copied because the next call overwrites the mask.
    std::vector<std::uint8_t> blockMask(messageCanvas.glyphMask,
                                        messageCanvas.glyphMask + kMaskCells);
    EXPECT_EQ(canvas.blockReads, 1);
    EXPECT_EQ(canvas.pixelReads, 0);

    // Makes the block read fail, so the rasterizer has to fall back to reading one pixel at a
    // time. The height is 2 rows of gap plus 8 picture rows, hence 72 x 10 reads.
    canvas.blockReadWorks = false;
    messageCanvas.RasterizeMessage("A B", 12);
    EXPECT_EQ(canvas.pixelReads, 72 * 10);  // visibleColumns x the text height
    EXPECT_EQ(
        std::vector<std::uint8_t>(messageCanvas.glyphMask, messageCanvas.glyphMask + kMaskCells),
        blockMask);
    EXPECT_EQ(InkCells(), 3 + 5 + 1 + 2);
}

TEST_F(MessageCanvasTest, PreviewPaintsEveryVisibleCell) {
    cellGrid.visibleColumns = 260;  // four columns past the masks
    cellGrid.visibleRows = 3;
    messageCanvas.glyphMask[MessageCanvas::Cell(1, 2)] = 1;
    messageCanvas.glyphMask[MessageCanvas::Cell(5, 1)] = 2;  // only exactly 1 is ink
    messageCanvas.glyphMask[MessageCanvas::Cell(4, 3)] = 1;  // below the visible rows
    messageCanvas.DrawMaskPreview(fake::kPreviewSurfaceContext);
    // Each visible cell is written exactly once, background included, and the columns 256 to 259,
    // which have no mask cell, are painted black.
    EXPECT_EQ(fake::Preview().pixelWrites, 260 * 3);
    for (std::int32_t x = 0; x < 260; ++x) {
        for (std::int32_t y = 0; y < 3; ++y) {
            const platform::PackedColour expected = (x == 1 && y == 2) ? 0x0080FF80 : 0;
            ASSERT_EQ(fake::SurfacePixel(fake::kPreviewSurfaceContext, x, y), expected)
                << x << "," << y;
        }
    }
    EXPECT_EQ(fake::SurfacePixel(fake::kPreviewSurfaceContext, 4, 3), platform::kInvalidColour);
}

TEST_F(MessageCanvasTest, TextCanvasIsScreenCompatibleAndReleasedInFull) {
    EXPECT_NE(textCanvas.memoryContext, platform::DrawContext{});
    EXPECT_NE(textCanvas.bitmap, platform::Bitmap{});
    // SetUp has already created the canvas, so the log holds the creation's calls; it is copied
    // before the release adds its own. The screen context is held only while the canvas is being
    // made.
    const std::vector<std::string> made = fake::CallLog();
    ASSERT_GE(made.size(), 5u);
    EXPECT_EQ(made[0], "AcquireScreenContext()");
    EXPECT_EQ(made[2], "CreateCompatibleCanvas(256,768)");
    EXPECT_EQ(made[4], "ReleaseScreenContext()");
    EXPECT_EQ(fake::TextCanvas().screenContextsHeld, 0);
    ReleaseTextCanvas();
    EXPECT_EQ(fake::Sheet().memoryContexts.size(), 0u);
    EXPECT_EQ(textCanvas.memoryContext, platform::DrawContext{});
    CreateTextCanvas();  // for TearDown
}

}  // namespace
