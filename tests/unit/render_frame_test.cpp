// The frame renderer against the fake frame: which cells each frame redraws, from which sheet
// block, in which order, and that nothing else on the window is touched.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "message/message_canvas.h"
#include "message/message_cycle.h"
#include "message/text_canvas.h"
#include "platform/fake/fake.h"
#include "platform/frame.h"
#include "rain/cell_grid.h"
#include "rain/rain_column.h"
#include "rain/random.h"
#include "render/frame_renderer.h"
#include "render/glyph_sheet.h"
#include "tests/unit/core_test.h"

namespace {

constexpr auto kSheetContext = static_cast<platform::DrawContext>(0x5000);
constexpr auto kSheetPalette = static_cast<platform::Palette>(0x3000);

class RenderFrameTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        fake::System().tickCount = 0x1357;
        cellGrid.cellWidth = cellGrid.cellHeight = 14;
        cellGrid.maxColumns = 73;
        cellGrid.maxRows = 55;
        CreateRainColumns(fake::kSaverWindow);
        cellGrid.visibleColumns = 72;
        cellGrid.visibleRows = 54;
        glyphSheet.memoryContext = kSheetContext;
        glyphSheet.palette = kSheetPalette;
        fake::CallLog().clear();
    }
    void TearDown() override {
        ResetRainColumns();
        ResetGlyphSheet();
    }

    // An active, empty column with no phase change and no sweep marks for a long while.
    static RainColumn& Quiet(std::int32_t c, std::int32_t emitting) {
        RainColumn& column = rainColumns[c];
        column.active = true;
        column.emitting = emitting;
        column.phaseTicks = 100000;
        column.highlightRow = 100000;
        column.highlightEnd = 200000;
        for (std::int32_t r = 0; r < column.capacity; ++r) {
            column.cells[r] = kEmptyCell;
        }
        return column;
    }

    // Seeds the rain stream so that the next draw re-rolls a level-3 glyph to value and the
    // following stride is not 0.
    static void SeedFlickerRoll(CellValue value) {
        for (std::uint32_t seed = 1; seed < 65536; ++seed) {
            RandomStream probe{static_cast<std::uint16_t>(seed), true};
            if (probe.Next() % 26 + 96 == value && probe.Next() % 10 != 0) {
                RainRandomStream() = RandomStream{static_cast<std::uint16_t>(seed), true};
                return;
            }
        }
        FAIL() << "no seed rolls " << value;
    }

    static std::vector<std::int32_t> BlankedRows() {
        std::vector<std::int32_t> rows;
        for (const platform::Rect& r : fake::Frame().blanks) {
            rows.push_back(r.top / 14);
        }
        return rows;
    }
};

TEST_F(RenderFrameTest, FrameIsBracketedByTheContextWithThePaletteFirst) {
    cellGrid.visibleColumns = 0;
    RenderFrame(fake::kSaverWindow);
    EXPECT_EQ(
        fake::CallLog(),
        (std::vector<std::string>{"AcquireWindowContext()", "SelectForegroundPalette(0x100,0x3000)",
                                  "RealizeContextPalette(0x100)", "ReleaseWindowContext()"}));
    EXPECT_EQ(fake::Frame().backgroundBlackCalls, 1);
    EXPECT_EQ(fake::Host().contextsHeld, 0);
}

TEST_F(RenderFrameTest, Value121IsCopiedFromItsLevelOrFromTheHighlightBand) {
    const struct {
        std::int32_t highlightBefore;  // the sweep's position before this tick's Step
        std::int32_t sy;
    } cases[] = {{0, 42},    // old rows 0, 1, 8, 9 redrawn plain; the highlight moves to 2
                 {-2, 56}};  // the highlight arrives at rows 0, 1, 8, 9
    for (const auto& c : cases) {
        fake::ResetFrame();
        cellGrid.visibleColumns = 1;
        RainColumn& column = Quiet(0, 1);
        column.cells[0] = 100;  // the only level-3 glyph: the flicker re-rolls it to 121
        column.highlightRow = c.highlightBefore;
        SeedFlickerRoll(121);
        RenderFrame(fake::kSaverWindow);

        ASSERT_EQ(column.cells[0], 121);
        ASSERT_FALSE(fake::Frame().blits.empty());
        const fake::Blit& first = fake::Frame().blits.front();
        EXPECT_EQ(first.dest, fake::kWindowContext);
        EXPECT_EQ(first.source, kSheetContext);
        EXPECT_EQ(first.dx, 0);
        EXPECT_EQ(first.dy, 0);
        EXPECT_EQ(first.width, 14);
        EXPECT_EQ(first.height, 14);
        EXPECT_EQ(first.sx, 350);
        EXPECT_EQ(first.sy, c.sy) << "highlight before " << c.highlightBefore;
    }
}

TEST_F(RenderFrameTest, NewlyActiveColumnDrawsNothingThenBlanksTheSweptRows) {
    const struct {
        std::int32_t highlightEnd;
        std::vector<std::int32_t> blanked;
    } cases[] = {{40, {0, 1, 2, 3, 8, 9, 10, 11}}, {2, {0, 1, 8, 9}}};
    for (const auto& c : cases) {
        ResetRainColumns();
        fake::ResetFrame();
        cellGrid.visibleRows = 0;  // as at window creation
        CreateRainColumns(fake::kSaverWindow);
        cellGrid.visibleColumns = 1;
        cellGrid.visibleRows = 54;
        RainColumn& column = rainColumns[0];
        column.startDelay = 1;
        column.emitting = 0;
        column.phaseTicks = 100000;
        column.highlightEnd = c.highlightEnd;

        RenderFrame(fake::kSaverWindow);
        EXPECT_TRUE(column.active);
        EXPECT_EQ(fake::Frame().drawCalls, 0) << "nothing is drawn in the activating frame";

        RenderFrame(fake::kSaverWindow);
        EXPECT_EQ(BlankedRows(), c.blanked) << "highlightEnd " << c.highlightEnd;
        EXPECT_TRUE(fake::Frame().blits.empty());
    }
}

TEST_F(RenderFrameTest, FadedLevel0GlyphIsBlankedInItsCell) {
    cellGrid.visibleColumns = 4;
    for (std::int32_t c = 0; c < 4; ++c) {
        Quiet(c, 0);
    }
    rainColumns[3].cells[2] = 5;  // level 0, glyph 5: the gap phase fades it out
    RenderFrame(fake::kSaverWindow);
    EXPECT_LT(rainColumns[3].cells[2], 0);
    ASSERT_EQ(fake::Frame().blanks.size(), 1u);
    const platform::Rect r = fake::Frame().blanks[0];
    EXPECT_EQ(r.left, 42);
    EXPECT_EQ(r.top, 28);
    EXPECT_EQ(r.right, 56);
    EXPECT_EQ(r.bottom, 42);
    EXPECT_TRUE(fake::Frame().blits.empty());
}

TEST_F(RenderFrameTest, NothingBeyondTheVisibleExtentIsSteppedOrDrawn) {
    cellGrid.visibleColumns = 3;
    cellGrid.visibleRows = 10;
    for (std::int32_t c = 0; c < 5; ++c) {
        RainColumn& column = Quiet(c, 1);
        column.highlightRow = 8;  // marks rows 8, 9, 16, 17, then 10, 11, 18, 19
        for (std::int32_t r = 0; r < column.capacity; ++r) {
            column.cells[r] = 40 + (r % 2);  // level 1 everywhere: dims and redraws
        }
    }
    for (std::int32_t frame = 0; frame < 3; ++frame) {
        RenderFrame(fake::kSaverWindow);
    }
    EXPECT_GT(fake::Frame().drawCalls, 0);
    for (const fake::Blit& b : fake::Frame().blits) {
        EXPECT_LT(b.dx, 42);
        EXPECT_LT(b.dy, 140);
    }
    for (const platform::Rect& r : fake::Frame().blanks) {
        EXPECT_LE(r.right, 42);
        EXPECT_LE(r.bottom, 140);
    }
    for (std::int32_t c = 3; c < 5; ++c) {
        EXPECT_EQ(rainColumns[c].highlightRow, 8) << "column " << c << " was stepped";
        EXPECT_EQ(rainColumns[c].cells[0], 40) << "column " << c << " was changed";
    }
    EXPECT_EQ(rainColumns[0].cells[10], 40) << "rows below the extent are not stepped";
}

// Every frame redraws exactly the dirty visible cells, column after column, each from the block
// its value and the sweep give, and leaves the rest of the window alone.
TEST_F(RenderFrameTest, EachFrameRedrawsExactlyTheDirtyCells) {
    ResetRainColumns();
    cellGrid.maxColumns = 9;
    cellGrid.maxRows = 13;
    cellGrid.visibleRows = 0;
    CreateRainColumns(fake::kSaverWindow);
    cellGrid.visibleColumns = 8;
    cellGrid.visibleRows = 12;
    std::int64_t glyphsCopied = 0, highlightsCopied = 0, blanked = 0;
    for (std::int32_t frame = 0; frame < 400; ++frame) {
        fake::ResetFrame();
        RenderFrame(fake::kSaverWindow);
        std::vector<fake::Blit> blits = fake::Frame().blits;
        std::vector<platform::Rect> blanks = fake::Frame().blanks;
        std::size_t nextBlit = 0, nextBlank = 0;
        for (std::int32_t c = 0; c < cellGrid.visibleColumns; ++c) {
            const RainColumn& column = rainColumns[c];
            for (std::int32_t r = 0; r < cellGrid.visibleRows; ++r) {
                if (column.dirty[r] == 0) {
                    continue;
                }
                const CellValue v = column.cells[r];
                if (v < 0) {
                    ASSERT_LT(nextBlank, blanks.size());
                    const platform::Rect b = blanks[nextBlank++];
                    EXPECT_EQ(b.left, 14 * c);
                    EXPECT_EQ(b.top, 14 * r);
                    EXPECT_EQ(b.right, 14 * c + 14);
                    EXPECT_EQ(b.bottom, 14 * r + 14);
                    ++blanked;
                    continue;
                }
                ASSERT_LT(nextBlit, blits.size());
                const fake::Blit b = blits[nextBlit++];
                const bool lit = column.IsHighlighted(r);
                EXPECT_EQ(b.dx, 14 * c);
                EXPECT_EQ(b.dy, 14 * r);
                EXPECT_EQ(b.sx, 14 * (v & 31));
                EXPECT_EQ(b.sy, lit ? 56 : 14 * (v / 32)) << "frame " << frame;
                ++(lit ? highlightsCopied : glyphsCopied);
            }
        }
        EXPECT_EQ(nextBlit, blits.size()) << "frame " << frame;
        EXPECT_EQ(nextBlank, blanks.size()) << "frame " << frame;
    }
    // The run went through every kind of redraw.
    EXPECT_GT(glyphsCopied, 0);
    EXPECT_GT(highlightsCopied, 0);
    EXPECT_GT(blanked, 0);
}

TEST_F(RenderFrameTest, CellsTheRainDoesNotMarkKeepWhatWasDrawnThere) {
    cellGrid.visibleColumns = 2;
    Quiet(0, 0);
    Quiet(1, 0);
    // As the message overlay leaves a highlight glyph behind.
    platform::CopyBlock(fake::kWindowContext, 14, 28, 14, 14, kSheetContext, 70, 56);
    for (std::int32_t frame = 0; frame < 5; ++frame) {
        RenderFrame(fake::kSaverWindow);
    }
    const fake::CellPicture cell = fake::Frame().screen[{14, 28}];
    EXPECT_FALSE(cell.blank);
    EXPECT_EQ(cell.sx, 70);
    EXPECT_EQ(cell.sy, 56);
    EXPECT_EQ(fake::Frame().drawCalls, 1);
}

TEST_F(RenderFrameTest, FrameWithoutColumnsOrSheetStillBracketsTheContext) {
    ResetRainColumns();
    ResetGlyphSheet();
    RenderFrame(fake::kSaverWindow);
    EXPECT_EQ(fake::Host().contextsHeld, 0);
    EXPECT_EQ(fake::Frame().drawCalls, 0);
}

// A 7680 x 4320 screen: 548 columns and 309 rows, past the masks' 256 in both directions. The
// rain runs over the whole visible grid; the message overlay, drawn last in each frame, only
// where the masks reach.
TEST_F(RenderFrameTest, FramesBeyondTheMasksStayInsideTheGridAndTheMasks) {
    ResetRainColumns();
    cellGrid.maxColumns = 548;
    cellGrid.maxRows = 309;
    cellGrid.visibleRows = 0;
    CreateRainColumns(fake::kSaverWindow);
    cellGrid.visibleColumns = 547;
    cellGrid.visibleRows = 308;
    for (std::int32_t c = 0; c < rainColumnCount; ++c) {
        // Active from the first frame, with glyphs down to the last row that fade.
        rainColumns[c].startDelay = 1;
        for (std::int32_t r = 0; r < rainColumns[c].capacity; ++r) {
            rainColumns[c].cells[r] = r % 2 == 0 ? 40 : 100 + r % 20;
        }
    }
    CreateTextCanvas();
    fake::TextCanvas().inkPicture.assign(300, std::string(256, '#'));
    std::strcpy(messageList.texts[0], "BEYOND");
    messageList.count = 1;
    settings.MessageSpeed = 500;
    messageCycle = MessageCycle{MessagePeriod(500) - 1, true, -1};  // changes in the first frame

    bool rainPastColumns = false, rainPastRows = false;
    std::int64_t overlayDraws = 0;
    for (std::int32_t frame = 0; frame < 4; ++frame) {
        fake::Frame().blits.clear();
        fake::Frame().blanks.clear();
        RenderFrame(fake::kSaverWindow);
        std::int64_t outside = 0;
        for (const fake::Blit& b : fake::Frame().blits) {
            outside += b.dx >= 547 * 14 || b.dy >= 308 * 14;
            rainPastColumns = rainPastColumns || b.dx >= 256 * 14;
            rainPastRows = rainPastRows || b.dy >= 256 * 14;
        }
        for (const platform::Rect& r : fake::Frame().blanks) {
            outside += r.right > 547 * 14 || r.bottom > 308 * 14;
        }
        EXPECT_EQ(outside, 0) << "frame " << frame;

        // The overlay's copies are the last of the frame, one per revealed ink cell.
        std::int64_t shown = 0;
        for (std::int32_t x = 0; x < 256; ++x) {
            for (std::int32_t y = 0; y < 256; ++y) {
                shown += messageCanvas.InkAt(x, y) &&
                         messageCanvas.revealMask[MessageCanvas::Cell(x, y)] != 0;
            }
        }
        const std::vector<fake::Blit>& blits = fake::Frame().blits;
        ASSERT_GE(static_cast<std::int64_t>(blits.size()), shown);
        for (auto b = blits.end() - shown; b != blits.end(); ++b) {
            EXPECT_LT(b->dx, 256 * 14);
            EXPECT_LT(b->dy, 256 * 14);
            EXPECT_EQ(b->sy, 56);
        }
        overlayDraws += shown;
    }
    EXPECT_TRUE(rainPastColumns);
    EXPECT_TRUE(rainPastRows);
    EXPECT_GT(overlayDraws, 0);
    EXPECT_EQ(fake::TextCanvas().textsDrawn.size(), 1u);
    ReleaseTextCanvas();
}

// Three thousand frames, sixty message periods at the fastest message speed with sixteen
// messages: every cell keeps a valid value, every copy and blank lies on the visible grid and
// comes from a sheet block, and what each frame and rasterization takes is given back.
TEST_F(RenderFrameTest, LongRunKeepsEveryCellAndDrawInBounds) {
    CreateTextCanvas();
    fake::TextCanvasState& canvas = fake::TextCanvas();
    for (std::int32_t row = 0; row < 30; ++row) {
        canvas.inkPicture.push_back(row % 17 < 12 ? std::string(24, '#') : std::string());
    }
    for (std::int32_t i = 0; i < kMessageSlots; ++i) {
        std::snprintf(messageList.texts[i], kMessageSlotSize, "MESSAGE %d", static_cast<int>(i));
    }
    messageList.count = kMessageSlots;
    settings.MessageSpeed = 500;
    settings.Density = 50;

    std::int64_t badDraws = 0, badCells = 0;
    for (std::int32_t frame = 0; frame < 3000; ++frame) {
        fake::Frame().blits.clear();
        fake::Frame().blanks.clear();
        fake::CallLog().clear();
        // Every tenth frame is recorded and looked at, for speed; the message changes are
        // counted on all of them.
        fake::SetRecording(frame % 10 == 0);
        RenderFrame(fake::kSaverWindow);
        for (const fake::Blit& b : fake::Frame().blits) {
            badDraws += b.dx < 0 || b.dx >= 72 * 14 || b.dx % 14 != 0 || b.dy < 0 ||
                        b.dy >= 54 * 14 || b.dy % 14 != 0 || b.sx < 0 || b.sx > 350 ||
                        b.sx % 14 != 0 || b.sy < 0 || b.sy > 56 || b.sy % 14 != 0 ||
                        b.width != 14 || b.height != 14;
        }
        for (const platform::Rect& r : fake::Frame().blanks) {
            badDraws += r.left < 0 || r.right > 72 * 14 || r.top < 0 || r.bottom > 54 * 14 ||
                        r.right - r.left != 14 || r.bottom - r.top != 14;
        }
        if (frame % 100 == 99) {
            for (std::int32_t c = 0; c < rainColumnCount; ++c) {
                const RainColumn& column = rainColumns[c];
                for (std::int32_t r = 0; r < column.capacity; ++r) {
                    const CellValue v = column.cells[r];
                    badCells += !(v == kEmptyCell || (v >= -32 && v <= -7) ||
                                  (v >= 0 && v < 128 && (v & 31) < 26));
                }
                badCells += column.highlightRow < 0;
            }
        }
    }
    EXPECT_EQ(badDraws, 0);
    EXPECT_EQ(badCells, 0);
    EXPECT_EQ(canvas.fontCount, 60);
    EXPECT_EQ(canvas.fontCount, canvas.fontsDeleted);
    EXPECT_EQ(canvas.screenContextsHeld, 0);
    EXPECT_EQ(fake::Host().contextsHeld, 0);
    ReleaseTextCanvas();
}

}  // namespace
