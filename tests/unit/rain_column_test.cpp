// The rain column automaton: fading, growth, phases, start delay, sweep, flicker and reset.
#include "rain/rain_column.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "platform/fake/fake.h"
#include "rain/cell_grid.h"
#include "rain/random.h"
#include "tests/unit/core_test.h"

namespace {

// Steps single rain columns and compares their cells, dirty flags and counters with values worked
// out by hand or predicted by a mirror of the random stream. A column waits out its start delay,
// then alternates between trail and gap phases while a highlight sweep runs down it. The mirror
// starts from the same seed as the code's stream, so a test must take the same draws in the same
// order, beginning with the four that Init makes. Grid and settings are globals that a test sets
// before the call that reads them.
constexpr std::uint32_t kSeed = 0x2468;

class RainColumnTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        fake::System().tickCount = kSeed;
        cellGrid.cellWidth = cellGrid.cellHeight = 14;
        cellGrid.maxColumns = 73;
        cellGrid.maxRows = 55;
        mirror.seeded = true;
        mirror.state = kSeed;
    }
    // Most tests use a local column, but CreateRainColumns fills the global ones, which have to be
    // dropped before the next test.
    void TearDown() override { ResetRainColumns(); }

    // An active column with nothing pending: no phase change and no sweep marks for a while.
    void Quiet(RainColumn& column, std::int32_t emitting) {
        // The sweep is put at row 1000, past the end of the column, and its end far beyond that,
        // so it neither marks rows nor wraps. A wrap would take a random draw and shift the
        // mirror.
        column.active = true;
        column.emitting = emitting;
        column.phaseTicks = 1000;
        column.highlightRow = 1000;
        column.highlightEnd = 100000;
    }

    // Writes one character per row, '.' for an empty cell and the digit of its level otherwise, so
    // a whole column can be compared as a string.
    std::string Levels(const RainColumn& column, std::int32_t rows) {
        std::string out;
        for (std::int32_t r = 0; r < rows; ++r) {
            const std::int32_t level = CellLevel(column.cells[r]);
            out += level < 0 ? '.' : static_cast<char>('0' + level);
        }
        return out;
    }

    RandomStream mirror;  // predicts every draw of NextRandom
};

// A level spans 32 cell values, so 0 to 31 is level 0 and 96 to 127 is level 3. Negative values
// mean empty and give -1, also at -32.
TEST_F(RainColumnTest, CellLevel) {
    EXPECT_EQ(CellLevel(-1), -1);
    EXPECT_EQ(CellLevel(-32), -1);
    EXPECT_EQ(CellLevel(0), 0);
    EXPECT_EQ(CellLevel(31), 0);
    EXPECT_EQ(CellLevel(96), 3);
    EXPECT_EQ(CellLevel(127), 3);
}

TEST_F(RainColumnTest, InitDrawsFourValuesInOrder) {
    // The sweep end is a draw below 50 plus the visible rows, so with 0 visible rows it can be as
    // small as 0.
    cellGrid.visibleRows = 0;  // before the window's first size
    RainColumn column;
    column.Init(cellGrid.maxRows);
    const std::int32_t emitting = mirror.Next() & 1;
    const std::int32_t phase = mirror.Next() % 20 + 3;
    const std::int32_t delay = mirror.Next() % 73;
    const std::int32_t end = mirror.Next() % 50;
    // The capacity is one more than the 55 rows of the grid.
    EXPECT_EQ(column.capacity, 56);
    EXPECT_EQ(column.emitting, emitting);
    EXPECT_EQ(column.phaseTicks, phase);
    EXPECT_EQ(column.startDelay, delay);
    EXPECT_FALSE(column.active);
    EXPECT_EQ(column.highlightRow, 0);
    EXPECT_EQ(column.highlightEnd, end);
    for (std::int32_t r = 0; r < column.capacity; ++r) {
        EXPECT_EQ(column.cells[r], -1);
        EXPECT_EQ(column.dirty[r], 0);
    }
    // Equal states show that Init took exactly these four draws and no others.
    EXPECT_EQ(RainRandomStream().state, mirror.state);
}

TEST_F(RainColumnTest, GapPhaseDimsTheTopOfATrail) {
    cellGrid.visibleRows = 54;
    RainColumn column;
    column.Init(cellGrid.maxRows);
    Quiet(column, 0);
    for (std::int32_t r = 0; r < 9; ++r) {
        column.cells[r] = 96 + r;
    }
    // Row 0 loses one level per tick and is empty on the fourth, and each row below follows one
    // tick later. Nine glyphs become ten on the first tick and eleven on the second, because the
    // foot still grows.
    const std::vector<std::string> expected = {
        "2333333333.", "12333333333", "01233333333", ".0123333333", "..012333333",
    };
    for (const std::string& levels : expected) {
        column.Step();
        EXPECT_EQ(Levels(column, 11), levels);
    }
    // The trail's foot kept growing by one row per tick as it fell.
    EXPECT_EQ(column.dirty[0], 0);
    EXPECT_EQ(column.dirty[2], 1);
}

TEST_F(RainColumnTest, TrailPhaseGrowsOneRowPerTickWithDrawnGlyphs) {
    cellGrid.visibleRows = 54;
    RainColumn column;
    column.Init(cellGrid.maxRows);
    // Skips the four draws of Init, so that the mirror's next value is the first one that Step
    // takes.
    for (int i = 0; i < 4; ++i) mirror.Next();
    Quiet(column, 1);
    for (std::int32_t tick = 1; tick <= 5; ++tick) {
        column.Step();
        EXPECT_EQ(Levels(column, 6), std::string(static_cast<std::size_t>(tick), '3') +
                                         std::string(static_cast<std::size_t>(6 - tick), '.'));
        // Each tick takes one draw for the new glyph at the foot. The base of 96 puts it at level
        // 3, the brightest level.
        const std::int32_t glyph = mirror.Next() % 26 + 96;
        EXPECT_EQ(column.cells[tick - 1], glyph);
        EXPECT_EQ(column.dirty[tick - 1], 1);
        EXPECT_EQ(column.dirty[tick], 0);
    }
    EXPECT_EQ(RainRandomStream().state, mirror.state);
}

TEST_F(RainColumnTest, TrailOverADimmedTopKeepsLevelZeroUntilTheNextGap) {
    cellGrid.visibleRows = 54;
    RainColumn column;
    column.Init(cellGrid.maxRows);
    Quiet(column, 0);
    for (std::int32_t r = 0; r < 6; ++r) column.cells[r] = 96;
    for (int i = 0; i < 3; ++i) column.Step();
    // The six glyphs have grown to nine in three gap ticks, and row 0 has reached level 0, one
    // tick before it would empty.
    ASSERT_EQ(Levels(column, 10), "012333333.");
    column.emitting = 1;  // the trail phase begins while row 0 holds a dimmed glyph
    column.Step();
    EXPECT_EQ(Levels(column, 11), "0012333333.");  // nothing enters at the top
    for (int i = 0; i < 3; ++i) column.Step();
    // While the trail phase lasts, level 0 is the floor, so the dimmed rows pile up there and rows
    // 0 to 4 all hold it.
    EXPECT_EQ(Levels(column, 8), "00000123");
    column.emitting = 0;  // next gap: the whole level-0 run empties at once
    column.Step();
    EXPECT_EQ(Levels(column, 8), ".....012");
}

TEST_F(RainColumnTest, PhaseLengthsFollowTheDensity) {
    cellGrid.visibleRows = 54;
    RainColumn column;
    column.Init(cellGrid.maxRows);
    for (int i = 0; i < 4; ++i) mirror.Next();
    // The densities 5, 32 and 50 give trail lengths of 5 to 11, 5 to 52 and 5 to 79 ticks, and gap
    // lengths of 10 to 55, 10 to 28 and exactly 10.
    for (std::int32_t density : {5, 32, 50}) {
        settings.Density = density;
        Quiet(column, 0);
        // One remaining tick makes the phase switch at the end of the next step, which then draws
        // the length of the new phase.
        column.phaseTicks = 1;
        column.Step();  // an empty column draws nothing in its pass
        EXPECT_EQ(column.emitting, 1);
        EXPECT_EQ(column.phaseTicks, mirror.Next() % ((density * 3) / 2) + 5);
        column.phaseTicks = 1;
        column.Step();
        // the trail phase put one glyph at the top; the toggle draws after it
        mirror.Next();
        EXPECT_EQ(column.emitting, 0);
        // At density 50 this is a remainder by 1, so the length is fixed at 10, yet the draw is
        // still taken and the mirror has to follow it.
        EXPECT_EQ(column.phaseTicks, mirror.Next() % (51 - density) + 10);
        // The glyph from the trail step is removed, or the next density's first step would grow it
        // and take an extra draw.
        for (std::int32_t r = 0; r < column.capacity; ++r) column.cells[r] = -1;
    }
}

TEST_F(RainColumnTest, StartDelayCountsDown) {
    cellGrid.visibleRows = 54;
    RainColumn column;
    column.Init(cellGrid.maxRows);
    for (std::int32_t delay : {0, 1, 2}) {
        column.active = false;
        column.startDelay = delay;
        column.emitting = 1;
        column.phaseTicks = 1000;
        for (std::int32_t r = 0; r < column.capacity; ++r) column.cells[r] = -1;
        // Delays 0 and 1 both cost one quiet call, because the call that ends the wait only
        // activates the column and the glyph comes with the next one.
        const std::int32_t quietCalls = delay == 0 ? 1 : delay;
        for (std::int32_t call = 0; call < quietCalls; ++call) {
            column.Step();
            EXPECT_EQ(column.cells[0], -1) << "delay " << delay;
        }
        EXPECT_TRUE(column.active);
        column.Step();
        EXPECT_GE(column.cells[0], 96) << "delay " << delay;
    }
}

TEST_F(RainColumnTest, FirstActiveFrameMarksTheSweepRows) {
    cellGrid.visibleRows = 0;
    RainColumn column;
    column.Init(cellGrid.maxRows);
    cellGrid.visibleRows = 54;
    column.active = true;
    column.highlightEnd = 30;
    // In a gap phase an empty column changes no cells, so the flags below come from the sweep
    // alone.
    column.emitting = 0;
    column.Step();
    std::vector<std::int32_t> marked;
    for (std::int32_t r = 0; r < 54; ++r) {
        if (column.dirty[r]) marked.push_back(r);
    }
    // The sweep moves from row 0 to row 2 and marks both its old and its new place, in two bands
    // that lie eight rows apart: 0 to 3 and 8 to 11.
    EXPECT_EQ(marked, (std::vector<std::int32_t>{0, 1, 2, 3, 8, 9, 10, 11}));
    EXPECT_EQ(column.highlightRow, 2);
}

TEST_F(RainColumnTest, FirstSweepWrapsAtTheEarlyEnd) {
    cellGrid.visibleRows = 0;
    RainColumn column;
    column.Init(cellGrid.maxRows);
    for (int i = 0; i < 4; ++i) mirror.Next();
    cellGrid.visibleRows = 54;
    column.active = true;
    column.emitting = 0;
    column.phaseTicks = 1000;
    column.highlightEnd = 7;  // drawn while visibleRows was 0
    for (std::int32_t row : {2, 4, 6}) {
        column.Step();
        EXPECT_EQ(column.highlightRow, row);
    }
    column.Step();  // 8 >= 7: wraps, with a new end beyond the bottom
    EXPECT_EQ(column.highlightRow, 0);
    // The column is empty and its phase does not change, so the wrap's draw is the first after
    // Init. The new end lies between 54 and 103.
    EXPECT_EQ(column.highlightEnd, mirror.Next() % 50 + 54);
}

TEST_F(RainColumnTest, SweepMarksStayInsideTheDirtyFlags) {
    cellGrid.visibleRows = 54;
    RainColumn column;
    column.Init(cellGrid.maxRows);
    column.active = true;
    // The step moves the sweep by 2, from this position to the capacity itself, which is the first
    // one out of range.
    column.highlightRow = column.capacity - 2;  // the last in-range position
    column.highlightEnd = 1000;
    column.Step();
    // The flags reach past the cells: a position also marks the row 9 below it, here 7 rows beyond
    // the capacity.
    EXPECT_EQ(column.dirty[column.capacity - 2 + 9], 1);  // both positions marked
    EXPECT_EQ(column.dirty[column.capacity + 9], 0);      // the new one is out of range
}

TEST_F(RainColumnTest, FlickerWithoutBrightGlyphsDrawsNothing) {
    cellGrid.visibleRows = 54;
    RainColumn column;
    column.Init(cellGrid.maxRows);
    // Value 70 is level 2, so the visible rows hold only dimmed or empty cells and Flicker finds
    // no glyph to start from.
    for (std::int32_t r = 0; r < 54; ++r) column.cells[r] = r % 2 ? -1 : 70;
    column.cells[54] = 100;  // below the visible rows: not looked at
    const std::uint16_t before = RainRandomStream().state;
    column.Flicker();
    EXPECT_EQ(RainRandomStream().state, before);
    for (std::int32_t r = 0; r < 54; ++r) EXPECT_EQ(column.dirty[r], 0);
}

TEST_F(RainColumnTest, FlickerRerollsNineteenCells) {
    cellGrid.maxRows = 300;
    cellGrid.visibleRows = 299;  // deep enough that 19 strides of at most 9 never pass the end
    RainColumn column;
    column.Init(cellGrid.maxRows);
    for (int i = 0; i < 4; ++i) mirror.Next();
    for (std::int32_t r = 0; r < column.capacity; ++r) column.cells[r] = 96;
    column.Flicker();
    std::vector<std::int32_t> expected(static_cast<std::size_t>(column.capacity), 96);
    std::int32_t pos = 0;
    // Each round draws a glyph first and a stride of 0 to 9 second, starting at the topmost bright
    // cell. Even 19 strides of 9 reach only row 171 of 299.
    for (int n = 0; n < 19; ++n) {
        expected[static_cast<std::size_t>(pos)] =
            mirror.Next() % 26 + 96;  // a stride 0 re-rolls again
        EXPECT_EQ(column.dirty[pos], 1);
        pos += mirror.Next() % 10;
    }
    for (std::int32_t r = 0; r < column.capacity; ++r) {
        EXPECT_EQ(column.cells[r], expected[static_cast<std::size_t>(r)]) << r;
    }
    EXPECT_EQ(RainRandomStream().state, mirror.state);  // exactly 38 draws
}

TEST_F(RainColumnTest, ResetEmptiesOnlyTheTopRows) {
    cellGrid.visibleRows = 54;
    RainColumn column;
    column.Init(cellGrid.maxRows);
    for (int i = 0; i < 4; ++i) mirror.Next();
    for (std::int32_t r = 0; r < column.capacity; ++r) column.cells[r] = 100;
    column.active = true;
    column.emitting = 1;
    column.phaseTicks = 9;
    column.highlightEnd = 77;
    column.dirty[3] = 1;
    column.Reset(10);
    EXPECT_FALSE(column.active);
    // The delay after a reset is below 20, not below the column count as in Init, and it is drawn
    // before the sweep position.
    EXPECT_EQ(column.startDelay, mirror.Next() % 20);
    EXPECT_EQ(column.highlightRow, mirror.Next() % 10);
    for (std::int32_t r = 0; r < 10; ++r) EXPECT_EQ(column.cells[r], -1);
    // Rows from 10 down keep their glyphs, and the phase, the sweep end and the dirty flags also
    // survive, so a caller cannot take Reset for a second Init.
    for (std::int32_t r = 10; r < column.capacity; ++r) EXPECT_EQ(column.cells[r], 100);
    EXPECT_EQ(column.emitting, 1);
    EXPECT_EQ(column.phaseTicks, 9);
    EXPECT_EQ(column.highlightEnd, 77);
    EXPECT_EQ(column.dirty[3], 1);

    column.Reset(1);  // a sweep position of anything mod 1 is 0
    EXPECT_EQ(column.highlightRow, 0);
}

TEST_F(RainColumnTest, CreateRainColumnsInitsEveryColumnAndStartsTheTimer) {
    settings.GlyphrainSpeed = 7;
    CreateRainColumns(fake::kSaverWindow);
    ASSERT_EQ(rainColumnCount, 73);
    for (std::int32_t c = 0; c < 73; ++c) {
        const std::int32_t emitting = mirror.Next() & 1;
        // The phase length and the sweep end are drawn but not compared. Skipping them keeps the
        // mirror aligned with the four draws of each column.
        mirror.Next();
        const std::int32_t delay = mirror.Next() % 73;
        mirror.Next();
        EXPECT_EQ(rainColumns[c].emitting, emitting);
        EXPECT_EQ(rainColumns[c].startDelay, delay);
        EXPECT_EQ(rainColumns[c].capacity, 56);
    }
    // A speed of 7 gives a timer value of 70, ten times the setting, and the timer is started once
    // for all columns.
    EXPECT_EQ(fake::CallsStartingWith("StartWindowTimer"),
              std::vector<std::string>{"StartWindowTimer(3735928559,70)"});
}

}  // namespace
