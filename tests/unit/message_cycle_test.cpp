// The message cycle against the fake: period, half period and reveal count, the first change,
// the phases of a period, order and random modes, and the random draws of the overlay.
#include "message/message_cycle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "message/message_canvas.h"
#include "message/text_canvas.h"
#include "platform/fake/fake.h"
#include "rain/cell_grid.h"
#include "rain/random.h"
#include "render/glyph_sheet.h"
#include "tests/unit/core_test.h"

namespace {

// Drives AdvanceMessageCycle call by call and checks when messages change, which text is shown and
// how many random values are used. A period first reveals cells of the new message, stops
// revealing at its half, then shows nothing until the next change. Two random streams are
// involved: the rain stream picks messages in random mode and glyphs for the overlay, and the
// reveal stream chooses the cells to uncover. Tests predict the rain stream by copying it into a
// local mirror and drawing from the copy. The first change comes after period minus half calls, so
// tests run up to it before they count whole periods.
constexpr std::uint32_t kSeed = 0x1357;
// A made-up handle, distinct enough that a blit taking its source from another context would be
// noticed.
constexpr platform::DrawContext kSheetContext = static_cast<platform::DrawContext>(0x5555);

class MessageCycleTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        fake::System().tickCount = kSeed;
        cellGrid.cellWidth = cellGrid.cellHeight = 14;
        cellGrid.maxColumns = cellGrid.visibleColumns = 20;
        cellGrid.maxRows = cellGrid.visibleRows = 10;
        // The overlay copies its glyphs from this context, so it has to be set before the cycle is
        // advanced.
        glyphSheet.memoryContext = kSheetContext;
        CreateTextCanvas();
    }
    void TearDown() override {
        ReleaseTextCanvas();
        ResetGlyphSheet();
    }

    static void AddMessages(std::int32_t count) {
        for (std::int32_t i = 0; i < count; ++i) {
            // Texts are M0, M1 and so on, so a drawn text tells which slot it came from.
            std::snprintf(messageList.texts[i], kMessageSlotSize, "M%d", static_cast<int>(i));
        }
        messageList.count = count;
    }

    static std::int32_t Rasterizations() {
        // Each rasterization draws one text, an empty one included, so the fake's list of drawn
        // texts serves as the count of message changes.
        return static_cast<std::int32_t>(fake::TextCanvas().textsDrawn.size());
    }

    static std::int32_t RevealedCells() {
        std::int32_t n = 0;
        for (std::uint8_t cell : messageCanvas.revealMask) {
            // Counts non-zero cells instead of adding them, since any non-zero value means
            // revealed.
            n += cell != 0;
        }
        return n;
    }

    // Calls until the first message change; returns how many calls it took, that one included.
    static std::int32_t RunToFirstChange() {
        std::int32_t calls = 0;
        // Works only from a fresh fixture, because it waits for the first text ever drawn. The
        // bound of 1000 keeps a broken cycle from hanging the test; the slowest speed used here
        // needs 250 calls.
        while (Rasterizations() == 0 && calls < 1000) {
            AdvanceMessageCycle(fake::kWindowContext);
            ++calls;
        }
        return calls;
    }
};

TEST_F(MessageCycleTest, PeriodHalfAndRevealCountFollowTheSpeed) {
    struct Row {
        std::int32_t speed, period, half, reveal;
    };
    // The period is 550 minus the speed, so a higher speed means shorter periods with more cells
    // revealed per call.
    const Row table[] = {{50, 500, 250, 250},   {100, 450, 225, 429},  {150, 400, 200, 639},
                         {200, 350, 175, 879},  {250, 300, 150, 1149}, {300, 250, 125, 1450},
                         {350, 200, 100, 1779}, {400, 150, 75, 2139},  {450, 100, 50, 2529},
                         {500, 50, 25, 2949}};
    for (const Row& row : table) {
        EXPECT_EQ(MessagePeriod(row.speed), row.period) << row.speed;
        EXPECT_EQ(MessagePeriod(row.speed) / 2, row.half) << row.speed;
        EXPECT_EQ(RevealCount(row.speed), row.reveal) << row.speed;
    }
}

TEST_F(MessageCycleTest, EmptyListTouchesNothing) {
    messageCanvas.revealMask[5] = 1;
    messageCanvas.glyphMask[5] = 1;
    // 500 calls are twice the longest wait for a first change in these tests, so a cycle that ran
    // without messages would show up. The planted cells prove that neither mask is cleared either.
    for (std::int32_t i = 0; i < 500; ++i) {
        AdvanceMessageCycle(fake::kWindowContext);
    }
    EXPECT_FALSE(messageCycle.started);
    EXPECT_EQ(messageCycle.cycleCounter, 0);
    EXPECT_EQ(messageCycle.messageIndex, -1);
    EXPECT_EQ(messageCanvas.revealMask[5], 1);
    EXPECT_EQ(messageCanvas.glyphMask[5], 1);
    EXPECT_FALSE(RainRandomStream().seeded);
    EXPECT_FALSE(RevealRandomStream().seeded);
    EXPECT_EQ(fake::Frame().drawCalls, 0);
}

TEST_F(MessageCycleTest, FirstChangeComesOnCallPeriodMinusHalf) {
    AddMessages(1);
    // Speed 51 is the case that tells period minus half from half: the period is 499, its half
    // rounds down to 249, and the change comes on call 250.
    const std::int32_t cases[][2] = {{150, 200}, {50, 250}, {500, 25}, {51, 250}};
    for (const auto& c : cases) {
        // Starts over for each speed, since the helper needs an empty list of drawn texts and a
        // cycle that has not started. The reset also empties the message list, so the message is
        // added again.
        SetUp();
        AddMessages(1);
        settings.MessageSpeed = c[0];
        // Call 1 is the first: the counter starts at H, so P - H calls reach P.
        EXPECT_EQ(RunToFirstChange(), c[1]) << c[0];
        EXPECT_EQ(RevealedCells(), RevealCount(c[0])) << "the change's call reveals";
        TearDown();
    }
    // The loop ends with TearDown, so the fixture is built once more for the TearDown that the
    // framework runs itself.
    SetUp();
}

TEST_F(MessageCycleTest, PhasesOfOnePeriod) {
    AddMessages(1);
    settings.MessageSpeed = 450;  // P 100, H 50, N 2529: 50 x 2529 exceeds the 65,535 cells
    const std::int32_t period = 100, half = 50, reveal = 2529;
    // The change has to come before the mask is overwritten, because rasterizing rewrites the
    // glyph mask. Its call has already revealed the first 2529 cells, so call 24 brings the total
    // to 25 x 2529 = 63225 and call 25 reaches the cap of 65535.
    RunToFirstChange();
    // Let every cell be ink, so what is drawn is exactly what is revealed and visible.
    std::memset(messageCanvas.glyphMask, 1, sizeof messageCanvas.glyphMask);
    std::int32_t previousRevealed = RevealedCells();
    EXPECT_EQ(messageCycle.cycleCounter, 0);
    for (std::int32_t call = 1; call <= period; ++call) {
        const std::size_t blitsBefore = fake::Frame().blits.size();
        AdvanceMessageCycle(fake::kWindowContext);
        const std::int32_t revealed = RevealedCells();
        const std::int32_t drawn =
            static_cast<std::int32_t>(fake::Frame().blits.size() - blitsBefore);
        if (call < half) {
            EXPECT_EQ(messageCycle.cycleCounter, call);
            // No value repeats within 65,535 draws, so each call adds N cells until they run out.
            EXPECT_EQ(revealed, std::min(previousRevealed + reveal, 65535)) << call;
            // Only asks for some blits: how many of the 200 visible cells are already revealed
            // depends on the reveal stream.
            EXPECT_GT(drawn, 0);
        } else if (call == half) {
            EXPECT_EQ(revealed, previousRevealed) << "the half reveals nothing more";
            EXPECT_GT(drawn, 0);
        } else if (call < period) {
            // In the second half the counter runs on while the reveal mask is empty, so the
            // overlay has nothing to draw until the next change.
            EXPECT_EQ(messageCycle.cycleCounter, call);
            EXPECT_EQ(revealed, 0) << call;
            EXPECT_EQ(drawn, 0) << call;
        } else {
            EXPECT_EQ(messageCycle.cycleCounter, 0) << "call P is the next message's call 0";
            EXPECT_EQ(Rasterizations(), 2);
        }
        previousRevealed = revealed;
    }
}

TEST_F(MessageCycleTest, OrderModeWalksTheSlotsFromZero) {
    AddMessages(3);
    settings.MessageSpeed = 500;  // period 50
    std::vector<std::int32_t> indices;
    RunToFirstChange();
    indices.push_back(messageCycle.messageIndex);
    // The first change took 25 calls; from then on each 50 calls bring exactly one more, and the
    // index wraps from 2 back to 0.
    for (std::int32_t change = 0; change < 4; ++change) {
        for (std::int32_t i = 0; i < 50; ++i) {
            AdvanceMessageCycle(fake::kWindowContext);
        }
        indices.push_back(messageCycle.messageIndex);
    }
    EXPECT_EQ(indices, (std::vector<std::int32_t>{0, 1, 2, 0, 1}));
    EXPECT_EQ(fake::TextCanvas().textsDrawn,
              (std::vector<std::string>{"M0", "M1", "M2", "M0", "M1"}));
    EXPECT_STREQ(messageCanvas.text, "M1");
    EXPECT_EQ(fake::TextCanvas().fontsCreated.back().height, -16);  // FontSize 12 at 96 dpi
}

TEST_F(MessageCycleTest, TheClockTakesTheTurnAfterTheLastMessageWithTheTimeItThenHas) {
    settings.MessageSpeed = 500;  // period 50
    settings.ShowClock = 1;
    AddMessages(2);
    RunToFirstChange();
    // Each round ends on a change. The first gives M1, the second falls on the clock's turn and
    // shows that round's time, 09:16, and the third wraps to M0, so 09:15 and 09:17 are never
    // drawn.
    for (const char* time : {"09:15", "09:16", "09:17"}) {
        fake::System().localTime = time;
        for (std::int32_t i = 0; i < 50; ++i) {
            AdvanceMessageCycle(fake::kWindowContext);
        }
    }
    EXPECT_EQ(fake::TextCanvas().textsDrawn, (std::vector<std::string>{"M0", "M1", "09:16", "M0"}));
    EXPECT_EQ(messageCycle.messageIndex, 0);
}

TEST_F(MessageCycleTest, TheClockAloneWithNoMessageStored) {
    settings.MessageSpeed = 500;
    settings.ShowClock = 1;
    fake::System().localTime = "7:05 PM";
    EXPECT_EQ(RunToFirstChange(), 25) << "its first turn comes as a first message's";
    fake::System().localTime = "7:06 PM";
    for (std::int32_t i = 0; i < 50; ++i) {
        AdvanceMessageCycle(fake::kWindowContext);
    }
    EXPECT_EQ(fake::TextCanvas().textsDrawn, (std::vector<std::string>{"7:05 PM", "7:06 PM"}));
    // The clock's turn has the index that follows the last message, which is 0 when no message is
    // stored.
    EXPECT_EQ(messageCycle.messageIndex, 0);
    EXPECT_GT(RevealedCells(), 0);
    // A time that fills the slot is cut inside it.
    fake::System().localTime = std::string(400, 't');
    for (std::int32_t i = 0; i < 50; ++i) {
        AdvanceMessageCycle(fake::kWindowContext);
    }
    EXPECT_EQ(fake::TextCanvas().textsDrawn.back(), std::string(kMessageSlotSize - 1, 't'));
}

TEST_F(MessageCycleTest, RandomModeCountsTheClockAmongTheTurns) {
    AddMessages(2);
    settings.Randomize = 1;
    settings.ShowClock = 1;
    settings.MessageSpeed = 500;
    // At speed 500 the change comes on call 25, so 24 calls stop right before it.
    for (std::int32_t i = 0; i < 24; ++i) {
        AdvanceMessageCycle(fake::kWindowContext);
    }
    // A copy, so drawing from it leaves the real stream untouched. It is taken just before the
    // change, whose first rain value is the pick: modulo 3 for two messages and the clock, where 2
    // means the clock.
    RandomStream mirror = RainRandomStream();
    const std::int32_t expected = mirror.Next() % 3;
    AdvanceMessageCycle(fake::kWindowContext);
    EXPECT_EQ(messageCycle.messageIndex, expected);
    EXPECT_EQ(fake::TextCanvas().textsDrawn.back(),
              expected == 2 ? std::string("12:34") : "M" + std::to_string(expected));
}

TEST_F(MessageCycleTest, RandomModeDrawsOneValueBeforeTheOverlay) {
    AddMessages(5);
    settings.Randomize = 1;
    settings.MessageSpeed = 500;
    for (std::int32_t i = 0; i < 24; ++i) {
        AdvanceMessageCycle(fake::kWindowContext);
    }
    for (std::int32_t change = 0; change < 6; ++change) {
        RandomStream mirror = RainRandomStream();
        const std::int32_t expected = mirror.Next() % 5;
        // After the pick, the same call draws the overlay, which uses one value for each of the 20
        // x 10 cells. The cells revealed in that call do not count, because they come from the
        // other stream.
        for (std::int32_t i = 0; i < 20 * 10; ++i) {
            mirror.Next();
        }
        AdvanceMessageCycle(fake::kWindowContext);  // the change
        EXPECT_EQ(messageCycle.messageIndex, expected);
        EXPECT_EQ(RainRandomStream().state, mirror.state);  // one pick plus one per cell
        // 49 calls stop one short of the next change, so the next mirror is again copied right
        // before a pick.
        for (std::int32_t i = 0; i < 49; ++i) {
            AdvanceMessageCycle(fake::kWindowContext);
        }
    }
}

TEST_F(MessageCycleTest, EveryCallDrawsOneRainValuePerVisibleCell) {
    AddMessages(1);
    AdvanceMessageCycle(fake::kWindowContext);  // seeds the stream; nothing revealed yet
    // 300 x 270 is larger than the masks, yet all 81000 cells use a value. Skipping the draw for a
    // cell that shows nothing would shift every later value of the rain stream.
    for (const auto& [columns, rows] : {std::pair{20, 10}, std::pair{300, 270}, std::pair{1, 1}}) {
        cellGrid.visibleColumns = columns;
        cellGrid.visibleRows = rows;
        RandomStream mirror = RainRandomStream();
        for (std::int32_t i = 0; i < columns * rows; ++i) {
            mirror.Next();
        }
        AdvanceMessageCycle(fake::kWindowContext);
        EXPECT_EQ(RainRandomStream().state, mirror.state) << columns << "x" << rows;
    }
}

TEST_F(MessageCycleTest, DrawsOnlyVisibleRevealedInkFromTheHighlightBand) {
    struct Cell {
        std::int32_t c, r;
        std::uint8_t ink, shown;
    };
    const Cell cells[] = {
        {0, 0, 1, 1},   {2, 1, 1, 7},  // any non-zero reveal counts
        {3, 1, 1, 0},                  // not revealed
        {4, 2, 0, 1},                  // revealed but no ink
        {5, 2, 2, 1},                  // only exactly 1 is ink
        {6, 3, 1, 1},                  // below the visible rows of the short grid
        {255, 2, 1, 1},                // the masks' last column
        {1, 255, 1, 1},                // and their last row
    };
    // Grids wider than the masks' 256 columns, one short and one taller than their 256 rows.
    for (const std::int32_t rows : {3, 260}) {
        // Blits and mask cells would otherwise carry over from the pass before.
        fake::ResetFrame();
        ResetMessageCanvas();
        cellGrid.visibleColumns = 300;
        cellGrid.visibleRows = rows;
        for (const Cell& cell : cells) {
            messageCanvas.glyphMask[MessageCanvas::Cell(cell.c, cell.r)] = cell.ink;
            messageCanvas.revealMask[MessageCanvas::Cell(cell.c, cell.r)] = cell.shown;
        }
        // The drawing is called directly here, without the cycle call that would seed the stream,
        // so a seeded state is put in by hand.
        RainRandomStream() = RandomStream{kSeed, true};
        RandomStream mirror = RainRandomStream();
        messageCanvas.DrawRevealedCells(fake::kWindowContext, kSheetContext);

        std::vector<fake::Blit> expected;
        // Repeats the drawing's order, column by column and top to bottom within each. The order
        // decides which random value belongs to which cell, so swapping the loops would change the
        // glyphs.
        for (std::int32_t x = 0; x < 300; ++x) {
            for (std::int32_t y = 0; y < rows; ++y) {
                // Drawn before any test of the cell, so hidden cells use up a value too.
                const std::int32_t r = mirror.Next();
                for (const Cell& cell : cells) {
                    if (cell.c == x && cell.r == y && cell.ink == 1 && cell.shown != 0) {
                        // The value modulo 26 picks one of 26 glyph columns, 14 pixels apart, and
                        // the source row stays at 56, which is 4 x 14. Cell (2,1), for example,
                        // lands at pixel (28,14).
                        expected.push_back({fake::kWindowContext, x * 14, y * 14, 14, 14,
                                            kSheetContext, 14 * (r % 26), 56});
                    }
                }
            }
        }
        const std::vector<fake::Blit>& blits = fake::Frame().blits;
        ASSERT_EQ(blits.size(), expected.size()) << rows << " rows";
        for (std::size_t i = 0; i < blits.size(); ++i) {
            EXPECT_EQ(blits[i].dx, expected[i].dx) << i;
            EXPECT_EQ(blits[i].dy, expected[i].dy) << i;
            EXPECT_EQ(blits[i].sx, expected[i].sx) << i;
            EXPECT_EQ(blits[i].sy, 56);
            EXPECT_EQ(blits[i].width, 14);
            EXPECT_EQ(blits[i].height, 14);
            EXPECT_EQ(blits[i].source, kSheetContext);
            EXPECT_EQ(blits[i].dest, fake::kWindowContext);
        }
    }
}

TEST_F(MessageCycleTest, RevealStreamSeededZeroRevealsOnlyTheFirstCell) {
    // Zero is a state the stream cannot leave, so all 5000 draws give cell 0. From any other seed
    // zero does not come up, which is why the next test finds that same cell still hidden.
    RevealRandomStream() = RandomStream{0, true};
    messageCanvas.RevealCells(5000);
    EXPECT_EQ(RevealedCells(), 1);
    EXPECT_EQ(messageCanvas.revealMask[MessageCanvas::Cell(0, 0)], 1);
}

TEST_F(MessageCycleTest, SpeedFiftyFiveRevealsEveryCellButTheFirst) {
    AddMessages(1);
    settings.MessageSpeed = 55;
    RunToFirstChange();
    // At speed 55 the period is 495 and its half 247. The change's call and the 246 calls after it
    // reveal, so 247 rounds have to cover the 65535 cells.
    while (messageCycle.cycleCounter < MessagePeriod(55) / 2) {
        AdvanceMessageCycle(fake::kWindowContext);
    }
    EXPECT_EQ(RevealedCells(), 65535);
    EXPECT_EQ(messageCanvas.revealMask[MessageCanvas::Cell(0, 0)], 0);
}

TEST_F(MessageCycleTest, CountBeyondTheSlotsAndUnterminatedSlotsStayInside) {
    // Fills the slots without a single terminator, so a read that trusted one would run on into
    // the next slot.
    std::memset(messageList.texts, 'z', sizeof messageList.texts);
    messageList.count = 40;
    settings.MessageSpeed = 500;
    // 25 calls reach the first change and the rest bring 20 more, so the index gets 21 chances to
    // follow the stored count of 40 past the slots.
    for (std::int32_t i = 0; i < 25 + 50 * 20; ++i) {
        AdvanceMessageCycle(fake::kWindowContext);
    }
    EXPECT_LT(messageCycle.messageIndex, kMessageSlots);
    EXPECT_EQ(fake::TextCanvas().textsDrawn.back(), std::string(kMessageSlotSize - 1, 'z'));
}

}  // namespace
