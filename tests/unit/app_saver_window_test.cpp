// The saver window's core handlers on the fake backend: creation and destruction order, the
// visible extent and the columns reset after a size change, frames on any timer, the movement
// test, the button nudge, and the password-checked close.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/saver.h"
#include "app/saver_window.h"
#include "app/startup.h"
#include "config/settings.h"
#include "message/text_canvas.h"
#include "platform/fake/fake.h"
#include "rain/cell_grid.h"
#include "rain/rain_column.h"
#include "rain/random.h"
#include "render/glyph_sheet.h"
#include "tests/unit/core_test.h"

namespace {

// The expected call strings below spell this handle in decimal, as 3735928559.
constexpr platform::Window kWindow = fake::kSaverWindow;

// Gives the sheet the way the fake's resource table wants it: without the 14-byte file header that
// opens a .bmp file, so the data begins at the bitmap's info header.
std::vector<std::uint8_t> RealSheet() {
    std::ifstream in(std::string(GLYPHRAIN_SOURCE_DIR) + "/resources/glyphsheet.bmp",
                     std::ios::binary);
    // The extra parentheses around the first iterator keep this a variable definition; without
    // them it would parse as a function declaration.
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    // Guards the iterator arithmetic: begin() + 14 is valid only if the file has that many bytes.
    // A file that could not be opened reads as empty and so gives an empty sheet.
    return file.size() > 14 ? std::vector<std::uint8_t>(file.begin() + 14, file.end())
                            : std::vector<std::uint8_t>{};
}

// Leaves a test with a fixed grid but no columns and no sheet; the test makes those through
// StartSaverWindow or CreateRainColumns. The handlers are called directly, in the order a real
// window would deliver its messages.
class SaverWindowTest : public CoreTest {
protected:
    // Also called inside the tests' loops to begin a case afresh, with no TearDown in between, so
    // it has to undo whatever the case before left behind.
    void SetUp() override {
        CoreTest::SetUp();
        instanceHandle = static_cast<platform::Module>(0x400000);
        FixCellGrid();  // the fake's 1024 x 768 screen: 73 columns, 55 rows
    }
    // StopSaverWindow leaves the columns allocated, so they are given back here, along with the
    // sheet of a test that never stopped its window.
    void TearDown() override {
        ResetRainColumns();
        ResetGlyphSheet();
    }

    // The calls of the log that belong to the window itself, not to the sheet loader.
    static std::vector<std::string> WindowCalls() {
        // Keeps the log's order and the arguments, so a comparison checks sequence and handles at
        // once. No name in the list is a prefix of another, so a call is added at most once.
        std::vector<std::string> out;
        for (const std::string& call : fake::CallLog()) {
            for (const char* name :
                 {"AcquireWindowContext", "ReleaseWindowContext", "CreateMemoryContext",
                  "SelectBitmap", "SelectObjectBack", "DeleteMemoryContext", "DeleteBitmap",
                  "DeletePalette", "StartWindowTimer", "StopWindowTimer", "HideCursor",
                  "PostQuit"}) {
                // rfind with position 0 can match only at the start of the string, which makes
                // this a prefix test.
                if (call.rfind(name, 0) == 0) {
                    out.push_back(call);
                }
            }
        }
        return out;
    }
};

TEST_F(SaverWindowTest, RunSaverFlagsTheSaverAndHoldsTheTextCanvasAroundTheWindow) {
    fake::Host().runSaverWindowResult = 7;  // the quit code is not the exit code
    EXPECT_EQ(RunSaver({}), 0);
    std::vector<std::string> calls;
    for (const std::string& call : fake::CallLog()) {
        for (const char* name :
             {"SetSaverRunning", "CreateCompatibleCanvas", "RunSaverWindow", "DeleteBitmap"}) {
            if (call.rfind(name, 0) == 0) {
                // Drops the arguments, so both SetSaverRunning calls look alike in the list; the
                // checks of the log's first and last entries tell the set from the clear.
                calls.push_back(call.substr(0, call.find('(')));
            }
        }
    }
    EXPECT_EQ(calls,
              (std::vector<std::string>{"SetSaverRunning", "CreateCompatibleCanvas",
                                        "RunSaverWindow", "DeleteBitmap", "SetSaverRunning"}));
    // Taken from the whole log, not the filtered list: nothing reaches the platform before the
    // flag is set or after it is cleared.
    EXPECT_EQ(fake::CallLog().front(), "SetSaverRunning(1)");
    EXPECT_EQ(fake::CallLog().back(), "SetSaverRunning(0)");
    EXPECT_TRUE(platform::IsNone(textCanvas.memoryContext));
}

TEST_F(SaverWindowTest, CreationAndDestructionInOrder) {
    fake::Sheet().resources[GlyphSheetId] = RealSheet();
    // A speed of 7 shows up below as a timer argument of 70.
    settings.GlyphrainSpeed = 7;
    StartSaverWindow(kWindow);
    // The window's context is only borrowed: it serves to make the memory context and is released
    // before the timer starts. The sheet's bitmap 0x4000 stays selected in memory context 0x5000.
    EXPECT_EQ(WindowCalls(),
              (std::vector<std::string>{"AcquireWindowContext()", "CreateMemoryContext(0x100)",
                                        "SelectBitmap(0x5000,0x4000)", "ReleaseWindowContext()",
                                        "StartWindowTimer(3735928559,70)", "HideCursor()"}));
    EXPECT_EQ(glyphSheet.palette, fake::kFirstPalette);
    EXPECT_EQ(rainColumnCount, 73);
    EXPECT_EQ(fake::Host().contextsHeld, 0);
    EXPECT_TRUE(fake::Host().cursorHidden);

    // Remembered so that the check after the stop can tell the same array from a new one of equal
    // length.
    RainColumn* const columns = rainColumns;
    fake::CallLog().clear();
    StopSaverWindow(kWindow);
    // The order matters. The timer stops first, so no frame can ask for a sheet that is being
    // taken apart. The object displaced at creation, 0x6000, is selected back before the context
    // goes, because GDI does not delete a bitmap that is still selected into a context. The quit
    // comes last, when everything is released.
    EXPECT_EQ(WindowCalls(), (std::vector<std::string>{
                                 "StopWindowTimer(3735928559)", "SelectObjectBack(0x5000,0x6000)",
                                 "DeleteMemoryContext(0x5000)", "DeleteBitmap(0x4000)",
                                 "DeletePalette(0x3000)", "PostQuit(0)"}));
    EXPECT_TRUE(fake::Host().timers.empty());
    EXPECT_TRUE(fake::Sheet().memoryContexts.empty());
    EXPECT_TRUE(fake::Sheet().liveBitmaps.empty());
    EXPECT_TRUE(fake::Sheet().livePalettes.empty());
    EXPECT_EQ(rainColumns, columns) << "the columns outlive the window";
    EXPECT_EQ(rainColumnCount, 73);
}

// With no glyph size set, the cell is 14 pixels at 96 dpi and grows in proportion: 14 * 144 / 96 =
// 21 and 14 * 192 / 96 = 28. A glyph size of 4 gives 28 at 96 dpi, and 8 gives 14 even where the
// display reports 0. The columns follow from the 1024-pixel screen: 1024 / 21 = 48.
TEST_F(SaverWindowTest, TheDisplaysScaleOrTheGlyphSizeSizesCellsSheetAndColumns) {
    struct Case {
        std::int32_t dpi, glyphSize, cell, columns;
    };
    for (const Case& c : {Case{96, 0, 14, 73}, Case{192, 0, 28, 36}, Case{144, 0, 21, 48},
                          Case{96, 4, 28, 36}, Case{0, 8, 14, 73}}) {
        fake::Reset();
        ResetRainColumns();
        ResetGlyphSheet();
        // Runs before the case's scale and glyph size are set, so it is StartSaverWindow that has
        // to bring the grid to the expected cell size.
        FixCellGrid();
        fake::Sheet().resources[GlyphSheetId] = RealSheet();
        fake::Host().displayDpi = c.dpi;
        settings.GlyphSize = c.glyphSize;
        StartSaverWindow(kWindow);
        EXPECT_EQ(cellGrid.cellWidth, c.cell) << c.dpi << "/" << c.glyphSize;
        EXPECT_EQ(glyphSheet.cell, c.cell) << c.dpi << "/" << c.glyphSize;
        EXPECT_EQ(rainColumnCount, c.columns) << c.dpi << "/" << c.glyphSize;
        ResizeSaverWindow(1024, 768);
        // One more than the whole cells that fit, but at most one less than the grid's columns.
        // With a cell of 28, 1024 / 28 + 1 = 37 is not below 36, so 35 is expected; all the cases
        // here end on that limit.
        EXPECT_EQ(cellGrid.visibleColumns,
                  1024 / c.cell + 1 < c.columns ? 1024 / c.cell + 1 : c.columns - 1);
        StopSaverWindow(kWindow);
    }
}

TEST_F(SaverWindowTest, ANewScaleOrALargerScreenRebuildsTheGridAndOnlyThen) {
    fake::Sheet().resources[GlyphSheetId] = RealSheet();
    StartSaverWindow(kWindow);
    ResizeSaverWindow(1024, 768);
    ASSERT_EQ(rainColumnCount, 73);
    // The cases run on one window without a reset, so each starts from the grid the one before
    // left, and their order matters. The second 192 dpi case repeats the first to show that an
    // unchanged scale rebuilds nothing. A smaller size changes just the visible extent: 800 / 14 +
    // 1 = 58 columns. The last case has a new scale but an empty size, and keeps the old cell of
    // 14.
    struct Case {
        std::int32_t dpi, width, height;
        bool rebuilt;
        std::int32_t cell, columns, visibleColumns, visibleRows;
    };
    // 0 asks the window's display, which the fake keeps at 96.
    for (const Case& c :
         {Case{96, 1024, 768, false, 14, 73, 72, 54}, Case{96, 800, 600, false, 14, 73, 58, 43},
          Case{192, 1024, 768, true, 28, 36, 35, 27}, Case{192, 1024, 768, false, 28, 36, 35, 27},
          Case{0, 1024, 768, true, 14, 73, 72, 54}, Case{96, 1920, 1080, true, 14, 137, 136, 77},
          Case{144, 0, 0, false, 14, 137, 1, 1}}) {
        // Cleared per case, so that WindowCalls shows only what this rescale did.
        fake::CallLog().clear();
        EXPECT_EQ(RescaleSaverWindow(kWindow, c.dpi, c.width, c.height), c.rebuilt) << c.dpi;
        EXPECT_EQ(cellGrid.cellWidth, c.cell) << c.dpi << " " << c.width;
        EXPECT_EQ(glyphSheet.cell, c.cell) << c.dpi << " " << c.width;
        EXPECT_EQ(rainColumnCount, c.columns) << c.dpi << " " << c.width;
        EXPECT_EQ(cellGrid.visibleColumns, c.visibleColumns) << c.dpi << " " << c.width;
        EXPECT_EQ(cellGrid.visibleRows, c.visibleRows) << c.dpi << " " << c.width;
        // One frame timer, one sheet and one palette live, whatever happened.
        EXPECT_EQ(fake::Host().timers.size(), 1u);
        // A count of 2 would mean that a rebuild left the old sheet behind; 0 would mean that it
        // made no new one.
        EXPECT_EQ(fake::Sheet().liveBitmaps.size(), 1u);
        EXPECT_EQ(fake::Sheet().livePalettes.size(), 1u);
        EXPECT_EQ(fake::Host().contextsHeld, 0);
        // A rebuild stops the frame timer before anything else, so no frame meets a half-built
        // grid, and ends with the same call as StartSaverWindow does.
        if (c.rebuilt) {
            const std::vector<std::string> calls = WindowCalls();
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.front(), "StopWindowTimer(3735928559)");
            EXPECT_EQ(calls.back(), "HideCursor()");
        }
    }
    // The rain goes on in the new grid and the window still ends as ever.
    for (int i = 0; i < 50; ++i) {
        TickSaverWindow(kWindow);
    }
    StopSaverWindow(kWindow);
    EXPECT_TRUE(fake::Host().timers.empty());
    EXPECT_TRUE(fake::Sheet().liveBitmaps.empty());
}

// The extent is size / 14 + 1, with division toward zero, and any result outside 1 to the maximum
// less one becomes the maximum less one. So 1007 gives 71 + 1 = 72 and stays, 1008 gives 73 and is
// cut to 72, -1 gives 0 + 1 = 1, and -28 gives -2 + 1 = -1, which becomes 72.
TEST_F(SaverWindowTest, SizeSetsTheClampedExtentAndResetsEveryHiddenColumnInOrder) {
    struct Case {
        std::int32_t width, height;
        std::int32_t columns, rows;
    };
    const Case cases[] = {
        {1024, 768, 72, 54},   // the full screen: maxColumns - 1 and maxRows - 1
        {0, 0, 1, 1},          // below both maxima, no clamp
        {4000, 3000, 72, 54},  // larger than the screen
        {1007, 755, 72, 54},   // 72 and 54 exactly, unclamped
        {1008, 756, 72, 54},   // 73 and 55 reach the maxima and are clamped
        {13, 14, 1, 2},        // one cell wide, two rows high
        {-1, -1, 1, 1},        // a signed size just below 0 still gives one cell
        {-28, -14, 72, 54},    // -1 and 0: clamped like the full screen
        // The extremes of the 16-bit halves of the size message, and of the 32-bit numbers.
        {-32768, 32767, 72, 54},
        {32767, -32768, 72, 54},
        {INT32_MIN, INT32_MIN, 72, 54},
        {INT32_MAX, INT32_MAX, 72, 54},
        {INT32_MIN, 0, 72, 1},
        {0, INT32_MAX, 1, 54},
    };
    for (const Case& c : cases) {
        SetUp();
        // Makes the columns alone; the resize needs neither sheet nor timer.
        CreateRainColumns(kWindow);
        // Marks on every column, to see which ones the reset touched and how.
        for (std::int32_t i = 0; i < rainColumnCount; ++i) {
            RainColumn& column = rainColumns[i];
            column.active = true;
            // The marks of 99 lie outside what a reset can draw, a delay of 0 to 19 and a sweep
            // row of at most 53, so a reset can never be mistaken for an untouched column.
            column.startDelay = 99;
            column.highlightRow = 99;
            column.emitting = 1;
            for (std::int32_t r = 0; r < column.capacity; ++r) {
                column.cells[r] = 100;
            }
        }
        // A copy, taken after the columns are made and before the resize: it foretells the
        // resize's draws without moving the real stream.
        RandomStream expected = RainRandomStream();

        ResizeSaverWindow(c.width, c.height);

        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(cellGrid.visibleColumns, c.columns) << where;
        EXPECT_EQ(cellGrid.visibleRows, c.rows) << where;
        for (std::int32_t i = 0; i < rainColumnCount; ++i) {
            const RainColumn& column = rainColumns[i];
            // Columns 0 to c.columns - 1 are on show and must keep their marks. At full size that
            // leaves column 72 alone to be reset; at 0 x 0 it leaves columns 1 to 72.
            if (i < c.columns) {
                EXPECT_TRUE(column.active) << where << " column " << i << " is visible";
                EXPECT_EQ(column.startDelay, 99) << where << " column " << i;
                continue;
            }
            // Two draws per column, ascending: the start delay, then the sweep position.
            const std::int32_t delay = expected.Next() % 20;
            // The range is the new number of visible rows, so the resize must set the extent
            // before it resets columns.
            const std::int32_t sweep = expected.Next() % c.rows;
            EXPECT_FALSE(column.active) << where << " column " << i;
            EXPECT_EQ(column.startDelay, delay) << where << " column " << i;
            EXPECT_EQ(column.highlightRow, sweep) << where << " column " << i;
            EXPECT_EQ(column.emitting, 1) << where << " other fields stay";
            for (std::int32_t r = 0; r < column.capacity; ++r) {
                // Just the visible rows are emptied; cells further down keep what they held.
                EXPECT_EQ(column.cells[r], r < c.rows ? kEmptyCell : 100)
                    << where << " column " << i << " row " << r;
            }
        }
        // Equal states after the loop prove the number of draws as well as their values: two for
        // each hidden column and none for a visible one.
        EXPECT_EQ(RainRandomStream().state, expected.state) << where << ": no further draws";
    }
}

TEST_F(SaverWindowTest, FrameTimerThatFailsToStartLeavesASaverThatStillEnds) {
    fake::Sheet().resources[GlyphSheetId] = RealSheet();
    fake::Host().timerStarts = false;
    StartSaverWindow(kWindow);
    // One attempt and no retry.
    EXPECT_EQ(fake::CallsStartingWith("StartWindowTimer").size(), 1u);
    EXPECT_TRUE(fake::Host().timers.empty());
    EXPECT_EQ(rainColumnCount, 73) << "the rest of the creation goes on";
    EXPECT_TRUE(fake::Host().cursorHidden);

    ResizeSaverWindow(1024, 768);
    // The key press only queues a request, and the fake counts it without delivering it, so the
    // test makes the close call itself.
    SaverKeyPressed(kWindow);
    SaverCloseRequested(kWindow);
    EXPECT_EQ(fake::Host().destroyed, 1) << "input still ends the saver";
    StopSaverWindow(kWindow);
    EXPECT_TRUE(fake::Host().quitPosted);
    EXPECT_EQ(fake::Host().quitCode, 0);
    EXPECT_TRUE(fake::Sheet().liveBitmaps.empty());
    EXPECT_TRUE(fake::Sheet().livePalettes.empty());
}

TEST_F(SaverWindowTest, SizeWithoutColumnsOnlySetsTheExtent) {
    ResizeSaverWindow(1024, 768);  // the columns could not be allocated
    EXPECT_EQ(cellGrid.visibleColumns, 72);
    EXPECT_EQ(cellGrid.visibleRows, 54);
    // With no columns to reset, the resize takes no random number and so does not seed the stream
    // either.
    EXPECT_FALSE(RainRandomStream().seeded);
}

TEST_F(SaverWindowTest, ScreenNarrowerThanACellResetsNothing) {
    // Has to come before FixCellGrid, which reads the screen; SetUp has already fixed a grid for
    // the larger one.
    fake::System().screen = {10, 10};
    FixCellGrid();  // 0 columns, 1 row
    CreateRainColumns(kWindow);
    ResizeSaverWindow(10, 10);
    // 10 / 14 + 1 = 1 reaches both maxima, 0 columns and 1 row, so each is cut to one less: -1 and
    // 0. A reset would take its sweep position modulo those 0 rows, so none may happen here.
    EXPECT_EQ(cellGrid.visibleColumns, -1);
    EXPECT_EQ(cellGrid.visibleRows, 0);
}

TEST_F(SaverWindowTest, AnyTimerDrawsAFrame) {
    StartSaverWindow(kWindow);
    ResizeSaverWindow(1024, 768);
    for (std::int32_t column = 0; column < rainColumnCount; ++column) {
        // A waiting column counts its delay down by one per frame, which makes the delay a frame
        // counter: 5 - 2 = 3 after two ticks. Column 72 lies just past the 72 visible ones.
        rainColumns[column].startDelay = 5;
    }
    TickSaverWindow(kWindow);
    TickSaverWindow(kWindow);
    EXPECT_EQ(rainColumns[0].startDelay, 3) << "two frames stepped the visible columns";
    EXPECT_EQ(rainColumns[72].startDelay, 5) << "the hidden column is not stepped";
    EXPECT_EQ(fake::Host().contextsHeld, 0);
}

class SaverInputTest : public SaverWindowTest {
protected:
    // The handler gets no position and asks the platform for the cursor, so the cursor must be
    // placed before the call.
    void MoveTo(platform::Point p) {
        fake::System().cursor = p;
        SaverCursorMoved(kWindow);
    }
};

// The distance is the sum of both coordinates' differences, and more than 3 closes. From 100,100 a
// move to 102,101 gives 2 + 1 = 3 and stays, while 102,102 gives 4 and closes, though in a
// straight line it is under 3 pixels away.
TEST_F(SaverInputTest, MovementClosesBeyondThreePixelsFromTheStart) {
    struct Case {
        platform::Point to;
        bool closes;
    };
    const Case cases[] = {
        {{102, 101}, false}, {{97, 100}, false}, {{100, 97}, false}, {{100, 100}, false},
        {{102, 102}, true},  {{96, 100}, true},  {{100, 104}, true}, {{-900, 100}, true},
    };
    for (const Case& c : cases) {
        SetUp();
        MoveTo({100, 100});
        MoveTo(c.to);
        EXPECT_EQ(fake::Host().closeRequests, c.closes ? 1 : 0) << c.to.x << "," << c.to.y;
    }
}

TEST_F(SaverInputTest, FirstMovementOnlyRecordsWhereverTheCursorIs) {
    // Far from 0,0, so a start taken as the origin instead of being recorded would ask to close at
    // once.
    MoveTo({900, 700});
    EXPECT_EQ(fake::Host().closeRequests, 0);
    EXPECT_TRUE(saverInput.startCursorKnown);
    EXPECT_EQ(saverInput.startCursorPos.x, 900);
    EXPECT_EQ(saverInput.startCursorPos.y, 700);
}

// Shown, the window takes the start from where the cursor stands: the first movement counts,
// and a move the system sends where the cursor already was changes nothing.
TEST_F(SaverInputTest, TheStartIsWhereTheCursorStoodWhenTheWindowAppeared) {
    struct Case {
        platform::Point shownAt;
        platform::Point firstMove;
        bool closes;
    };
    const Case cases[] = {
        {{500, 400}, {600, 450}, true},   // 100 x 50, the first move
        {{500, 400}, {500, 400}, false},  // the system's own move on appearing
        {{500, 400}, {502, 401}, false},
        {{500, 400}, {504, 400}, true},
    };
    for (const Case& c : cases) {
        SetUp();
        fake::System().cursor = c.shownAt;
        SaverWindowShown(kWindow);
        EXPECT_EQ(fake::Host().closeRequests, 0);
        MoveTo(c.firstMove);
        EXPECT_EQ(fake::Host().closeRequests, c.closes ? 1 : 0)
            << c.firstMove.x << "," << c.firstMove.y;
    }
    // The other order: a movement has already recorded 10,10 when the window is shown, and the
    // cursor's new place at 300,300 must not replace it.
    SetUp();
    MoveTo({10, 10});
    fake::System().cursor = {300, 300};
    SaverWindowShown(kWindow);
    EXPECT_EQ(saverInput.startCursorPos.x, 10) << "a start once recorded never moves";
}

TEST_F(SaverInputTest, SmallMovesAddUpWhileAWanderBackNeverCloses) {
    MoveTo({100, 100});
    // Nine steps of one pixel, yet never more than 3 from the start at 100. The distance is
    // measured from the start, not summed along the path or taken from the last position; 96 is
    // the first place 4 away.
    for (std::int32_t x : {101, 102, 103, 102, 101, 100, 99, 98, 97}) {
        MoveTo({x, 100});
    }
    EXPECT_EQ(fake::Host().closeRequests, 0);
    MoveTo({96, 100});
    EXPECT_EQ(fake::Host().closeRequests, 1);
    MoveTo({95, 100});
    EXPECT_EQ(fake::Host().closeRequests, 2) << "the start never moves";
}

TEST_F(SaverInputTest, DeactivationRunsTheMovementTestAndActivationDoesNothing) {
    fake::System().cursor = {100, 100};
    // Any non-zero value counts as activation, and the value is taken whole: 0x10000 is one
    // although its low 16 bits are 0.
    for (std::uint32_t active : {1u, 2u, 0x10000u}) {
        SaverActivationChanged(kWindow, active);
    }
    EXPECT_FALSE(saverInput.startCursorKnown) << "activation records nothing";

    SaverActivationChanged(kWindow, 0);
    EXPECT_TRUE(saverInput.startCursorKnown) << "deactivation first records";
    EXPECT_EQ(fake::Host().closeRequests, 0);

    // 4 pixels from the recorded start, enough to close, so only the kind of change decides
    // between the next two calls.
    fake::System().cursor = {104, 100};
    SaverActivationChanged(kWindow, 1);
    EXPECT_EQ(fake::Host().closeRequests, 0) << "activation never closes";
    SaverActivationChanged(kWindow, 0);
    EXPECT_EQ(fake::Host().closeRequests, 1);
}

// The first move tries one right and one down, and the cursor is then read back. If it did not
// move at all, as in the bottom right corner, the second move goes one left, otherwise one right;
// in both cases it goes to one above the old row. The fake keeps the cursor on its 1024 x 768
// screen, so from 0,0 the move to 1,-1 ends at 1,0. In each case the cursor ends somewhere other
// than where it began.
TEST_F(SaverInputTest, ButtonNudgesTheCursorThenAsksToClose) {
    struct Case {
        platform::Point at;
        std::vector<std::string> moves;
        platform::Point ends;
    };
    const Case cases[] = {
        {{10, 10}, {"MoveCursor(11,11)", "MoveCursor(11,9)"}, {11, 9}},
        // Refused in both coordinates: one to the left.
        {{1023, 767}, {"MoveCursor(1024,768)", "MoveCursor(1022,766)"}, {1022, 766}},
        // Refused in x alone: still x + 1, which the screen limits.
        {{1023, 300}, {"MoveCursor(1024,301)", "MoveCursor(1024,299)"}, {1023, 299}},
        {{500, 767}, {"MoveCursor(501,768)", "MoveCursor(501,766)"}, {501, 766}},
        {{0, 0}, {"MoveCursor(1,1)", "MoveCursor(1,-1)"}, {1, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        fake::System().cursor = c.at;
        SaverButtonPressed(kWindow);
        const std::string where = std::to_string(c.at.x) + "," + std::to_string(c.at.y);
        EXPECT_EQ(fake::CallsStartingWith("MoveCursor"), c.moves) << where;
        EXPECT_EQ(fake::System().cursor.x, c.ends.x) << where;
        EXPECT_EQ(fake::System().cursor.y, c.ends.y) << where;
        EXPECT_EQ(fake::CallLog().back(), "PostCloseRequest()") << where;
        EXPECT_EQ(fake::Host().closeRequests, 1) << where;
    }
}

TEST_F(SaverInputTest, EveryKeyDownAsksToClose) {
    for (int repeat = 0; repeat < 3; ++repeat) {
        SaverKeyPressed(kWindow);
    }
    EXPECT_EQ(fake::Host().closeRequests, 3);
    EXPECT_EQ(fake::Host().destroyed, 0) << "the request is queued, never handled in place";
}

TEST_F(SaverInputTest, CloseOnTheNtFamilyIsGrantedWithoutALibrary) {
    SaverCloseRequested(kWindow);
    EXPECT_EQ(fake::Host().destroyed, 1);
    EXPECT_TRUE(fake::CallsStartingWith("OpenSystemLibrary").empty());
}

// The verified column is what VerifySaverPassword returns. Without the library or its entry that
// is 0, the same as a refusal, even though the fake's answer is set to 1; any non-zero answer lets
// the window be destroyed.
TEST_F(SaverInputTest, CloseOnThe9xFamilyAsksTheVerifierEachTime) {
    struct Case {
        const char* what;
        bool library;
        bool entry;
        std::int32_t answer;
        std::int32_t verified;
    };
    const Case cases[] = {
        {"no library", false, false, 1, 0},
        {"no entry", true, false, 1, 0},
        {"refused", true, true, 0, 0},
        {"allowed", true, true, 1, 1},
        {"allowed, passed on unchanged", true, true, 7, 7},
    };
    for (const Case& c : cases) {
        SetUp();
        fake::System().version = 0xC0000A04;  // 4.10, top bit set
        if (c.library) {
            // Indexing alone creates the library with no entries, which is the "no entry" case.
            auto& entries = fake::System().libraries["PASSWORD.CPL"];
            if (c.entry) {
                entries.insert("VerifyScreenSavePwd");
            }
        }
        fake::System().verifyResult = c.answer;
        EXPECT_EQ(VerifySaverPassword(kWindow), c.verified) << c.what;
        SaverCloseRequested(kWindow);
        SaverCloseRequested(kWindow);
        // Only the two close requests can destroy the window; the direct call to
        // VerifySaverPassword just answers. The library counts below are 3 because all three calls
        // load it.
        EXPECT_EQ(fake::Host().destroyed, c.verified != 0 ? 2 : 0) << c.what;
        EXPECT_EQ(fake::CallsStartingWith("OpenSystemLibrary(PASSWORD.CPL)").size(), 3u)
            << c.what << ": loaded anew for each request";
        EXPECT_EQ(fake::CallsStartingWith("CallPasswordVerify").size(), c.entry ? 3u : 0u)
            << c.what;
        EXPECT_EQ(fake::System().openLibraries, 0) << c.what << ": always released";
    }
}

// A monitor's run never ends the saver itself: every input and every close request it gets go
// to the owner's window, which verifies the password and ends every run.
TEST_F(SaverInputTest, AMonitorsRunPassesEveryInputAndCloseRequestOnToItsOwner) {
    constexpr auto kOwner = static_cast<platform::Window>(0x10044);
    // Five requests come of this when a monitor's run passes them on. The key gives one and the
    // button one, which also nudges the cursor from 10,10 to 11,9. The first movement records 11,9
    // and asks nothing. The move to 14,10 is 3 + 1 = 4 away and gives the third, the deactivation
    // repeats that test for the fourth, and the close request passed on is the fifth.
    const auto inputs = [] {
        SaverKeyPressed(kWindow);
        fake::System().cursor = {10, 10};
        SaverButtonPressed(kWindow);
        SaverCursorMoved(kWindow);
        fake::System().cursor = {14, 10};
        SaverCursorMoved(kWindow);
        SaverActivationChanged(kWindow, 0);
        SaverCloseRequested(kWindow);
    };
    for (const std::uint32_t version : {0x1DB10106u, 0xC0000A04u}) {  // NT, 9x
        SetUp();
        fake::System().version = version;
        // Set after SetUp, which clears the owner; the last part of the test relies on that
        // clearing.
        saverOwner = kOwner;
        inputs();
        EXPECT_EQ(fake::Host().closeRequests, 5) << version;
        EXPECT_EQ(fake::Host().closeTarget, kOwner) << version;
        EXPECT_EQ(fake::Host().destroyed, 0) << version;
        // Holds for the 9x version too: the password is left to the owner, so this run never loads
        // the verifier.
        EXPECT_TRUE(fake::CallsStartingWith("OpenSystemLibrary").empty()) << version;
    }
    SetUp();  // the saver's own window asks itself, as it always did
    inputs();
    EXPECT_EQ(fake::Host().closeTarget, kWindow);
    EXPECT_EQ(fake::Host().destroyed, 1);
}

}  // namespace
