// Start-up: cell grid, command-line grammar, trace writes and the password change.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/fake/fake.h"
#include "rain/cell_grid.h"
#include "tests/unit/core_test.h"

namespace {

// Groups the start-up checks under one suite name and adds nothing to CoreTest. The tests talk to
// the code through shared globals: they set fake::System(), call the function, then read cellGrid
// or the fake's record.
class StartupTest : public CoreTest {};

// Columns are the width divided by 14, rounded down, while rows get one more than the quotient, so
// a partly visible bottom row is covered. 1024 / 14 gives 73; 768 / 14 gives 54, and with the
// extra row 55.
TEST_F(StartupTest, CellGridFromScreenSize) {
    struct Case {
        platform::Size screen;
        std::int32_t columns, rows;
    };
    for (const Case& c : {Case{{1024, 768}, 73, 55}, Case{{800, 600}, 57, 43},
                          Case{{1280, 1024}, 91, 74}, Case{{1920, 1080}, 137, 78}}) {
        fake::System().screen = c.screen;
        // Must follow the assignment to the fake's screen, because the grid is worked out from the
        // size in force at this call.
        FixCellGrid();
        EXPECT_EQ(cellGrid.cellWidth, 14);
        EXPECT_EQ(cellGrid.cellHeight, 14);
        EXPECT_EQ(cellGrid.maxColumns, c.columns) << c.screen.width;
        EXPECT_EQ(cellGrid.maxRows, c.rows) << c.screen.height;
        // Fixing the grid sets the maxima but leaves the visible part at zero; choosing how much
        // of the grid is in use is a separate step.
        EXPECT_EQ(cellGrid.visibleColumns, 0);
        EXPECT_EQ(cellGrid.visibleRows, 0);
    }
}

// With glyph size 0 the cell is 14 pixels scaled by dpi / 96, rounded half up and held between 14
// and 56: 120 dpi gives 17.5 and so 18, 72 dpi would give 10.5 and stays at 14, 1000 dpi stops at
// 56. Sizes such as 3 and 4 mean 7 pixels a step, 21 and 28, and 2 stays 14 even at 192 dpi.
// Values outside 2 to 8, here 1 and 9, behave like 0. The largest 32-bit dpi is there because 14
// times it no longer fits 32 bits.
TEST_F(StartupTest, CellSizeFollowsTheGlyphSizeOrTheDisplaysScale) {
    struct Case {
        std::int32_t glyphSize, dpi, cell;
    };
    const Case cases[] = {
        {0, 96, 14}, {0, 192, 28},  {0, 144, 21}, {0, 120, 18}, {0, 168, 25}, {0, 384, 56},
        {0, 72, 14}, {0, 1000, 56}, {0, -5, 14},  {0, 0, 14},   {2, 192, 14}, {3, 96, 21},
        {4, 96, 28}, {8, 96, 56},   {1, 192, 28}, {9, 96, 14},  {6, 0, 14},   {0, 2147483647, 56},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CellSizeFor(c.glyphSize, c.dpi), c.cell) << c.glyphSize << " at " << c.dpi;
    }
}

// Scaling works from the screen size kept by FixCellGrid and not from the current maxima. That is
// why going to 28 and back to 14 restores 274 columns exactly; halving and doubling would not,
// since 137 rows or columns carry no remainder.
TEST_F(StartupTest, ScaledCellsRefitTheMaximaToTheFixedScreen) {
    fake::System().screen = {3840, 2160};
    FixCellGrid();
    EXPECT_EQ(cellGrid.maxColumns, 274);
    ScaleCellGrid(28);
    EXPECT_EQ(cellGrid.cellWidth, 28);
    EXPECT_EQ(cellGrid.cellHeight, 28);
    EXPECT_EQ(cellGrid.maxColumns, 137);  // the columns of 1920 x 1080 at 14 pixels
    EXPECT_EQ(cellGrid.maxRows, 78);
    ScaleCellGrid(14);
    EXPECT_EQ(cellGrid.maxColumns, 274);
    EXPECT_EQ(cellGrid.maxRows, 155);
}

// The grammar is one optional slash or dash, one character taken as the switch, at most one colon
// directly after it, then blanks, then decimal digits up to the first other character.
TEST_F(StartupTest, GrammarTable) {
    struct Case {
        const char* text;
        std::int32_t letter;
        std::uint32_t host;
    };
    // Rows worth knowing before a change: a colon after a blank or a second colon ends the number
    // at 0, and a blank can itself be the switch, as in "/ 5". Only A to Z are lowered, so '[',
    // the code right after 'Z', is kept. Byte 0xC9 must come out as 201 and not as a negative
    // char. Numbers wrap at 32 bits: 99999999999 less 23 times 4294967296 is 1215752191.
    const Case cases[] = {
        {"/s", 's', 0},
        {"-s", 's', 0},
        {"s", 's', 0},
        {"/S", 's', 0},
        {"/c:1234", 'c', 1234},
        {"/c 1234", 'c', 1234},
        {"/c: 1234", 'c', 1234},
        {"/c1234", 'c', 1234},
        {"-C:1234", 'c', 1234},
        {"/c :1234", 'c', 0},
        {"/p 987", 'p', 987},
        {"/a 2020x", 'a', 2020},
        {"//s", '/', 0},
        {"", 0, 0},
        {"/", 0, 0},
        {"-", 0, 0},
        {"/c::12", 'c', 0},
        {"/c\t\t 7", 'c', 7},
        {"/p -5", 'p', 0},
        {"/Z", 'z', 0},
        {"/[", '[', 0},
        {"/\xc9", 0xC9, 0},
        {"7", '7', 0},
        {"/ 5", ' ', 5},
        {"/p 4294967296", 'p', 0},
        {"/p 4294967297", 'p', 1},
        {"/p 99999999999", 'p', 1215752191u},
        {"/c:", 'c', 0},
        {"/c: ", 'c', 0},
    };
    for (const Case& c : cases) {
        const ParsedCommand parsed = ParseCommandLine(c.text);
        EXPECT_EQ(parsed.switchLetter, c.letter) << '"' << c.text << '"';
        EXPECT_EQ(parsed.hostWindow, c.host) << '"' << c.text << '"';
    }
}

// A monitor's run: exactly the saver's own form, read back as written; anything else is not one
// and goes through the ordinary grammar, where it is the saver switch.
TEST_F(StartupTest, MonitorRunCommandTable) {
    // The text carries left, top, width and height, but the area holds edges, so expected values
    // are sums: left 1024 with width 800 gives right 1824.
    struct Case {
        const char* text;
        bool accepted;
        platform::Rect area;
        std::uint32_t owner;
        std::uint32_t process;
    };
    // The accepted rows sit on the limits: offsets reach 16777216 either way, extents run from 1
    // to 65535, and both trailing numbers use the full unsigned 32 bits. Each refused row breaks
    // one rule of the form.
    const Case cases[] = {
        {"/s monitor 1024 0 800 600 65618 132", true, {1024, 0, 1824, 600}, 65618, 132},
        {"/s monitor -1280 -200 1280 1024 4294906420 4294967295",
         true,
         {-1280, -200, 0, 824},
         4294906420u,
         4294967295u},
        {"/s monitor 16777216 -16777216 65535 1 0 0",
         true,
         {16777216, -16777216, 16842751, -16777215},
         0,
         0},
        {"/s monitor 16777217 0 800 600 1 2", false, {}, 0, 0},  // far beyond any screen
        {"/s monitor 0 0 0 600 1 2", false, {}, 0, 0},           // no width
        {"/s monitor 0 0 65536 600 1 2", false, {}, 0, 0},
        {"/s monitor 0 0 -800 600 1 2", false, {}, 0, 0},           // a negative extent
        {"/s monitor 0 0 800 600 -1 2", false, {}, 0, 0},           // a negative handle
        {"/s monitor 0 0 800 600 4294967296 2", false, {}, 0, 0},   // wider than 32 bits
        {"/s monitor 0 0 800 600 99999999999 2", false, {}, 0, 0},  // 11 digits
        {"/s monitor 0 0 800 600 1", false, {}, 0, 0},              // one missing
        {"/s monitor 0 0 800 600 1 2 3", false, {}, 0, 0},          // one too many
        {"/s monitor 0 0 800 600 1 2 ", false, {}, 0, 0},
        {"/s monitor 0  0 800 600 1 2", false, {}, 0, 0},  // one blank apart, no more
        {"/s monitor 0\t0 800 600 1 2", false, {}, 0, 0},
        {"/s monitor - 0 800 600 1 2", false, {}, 0, 0},
        {"/S monitor 0 0 800 600 1 2", false, {}, 0, 0},  // never written so
        {"-s monitor 0 0 800 600 1 2", false, {}, 0, 0},
        {"/s monitors 0 0 800 600 1 2", false, {}, 0, 0},
        {"/s monitor", false, {}, 0, 0},
        {"/s", false, {}, 0, 0},
        {"", false, {}, 0, 0},
    };
    for (const Case& c : cases) {
        MonitorRunCommand run;
        // A marker value, so that a refused text which had already written part of its result
        // would show.
        run.ownerWindow = 77;
        ASSERT_EQ(ParseMonitorRunCommand(c.text, &run), c.accepted) << '"' << c.text << '"';
        if (!c.accepted) {
            EXPECT_EQ(run.ownerWindow, 77u) << "left as it was";
            continue;
        }
        EXPECT_EQ(run.area.left, c.area.left) << c.text;
        EXPECT_EQ(run.area.top, c.area.top) << c.text;
        EXPECT_EQ(run.area.right, c.area.right) << c.text;
        EXPECT_EQ(run.area.bottom, c.area.bottom) << c.text;
        EXPECT_EQ(run.ownerWindow, c.owner) << c.text;
        EXPECT_EQ(run.ownerProcess, c.process) << c.text;
        char written[96];
        // Completes the round trip from text to structure and back, which holds because the parser
        // accepts a single spelling of each run.
        ASSERT_TRUE(FormatMonitorRunCommand(written, sizeof written, run)) << c.text;
        EXPECT_STREQ(written, c.text);
        // Read as an ordinary command line it is the saver switch.
        EXPECT_EQ(ParseCommandLine(c.text).switchLetter, 's');
        // After the switch and the blank comes the "m" of monitor, which is no digit, so no host
        // window is read.
        EXPECT_EQ(ParseCommandLine(c.text).hostWindow, 0u);
    }
}

// The formatter either writes the complete command with its terminator or reports failure and
// leaves an empty string, so a caller can't start a run with a cut command.
TEST_F(StartupTest, MonitorRunCommandIsWrittenOnlyWhereItFitsAndCanBeRead) {
    MonitorRunCommand run;
    run.area = {-1280, 0, 0, 1024};
    run.ownerWindow = 4294906420u;
    run.ownerProcess = 132;
    const char expected[] = "/s monitor -1280 0 1280 1024 4294906420 132";
    // Four bytes beyond the exact size, where a write past the stated capacity would land.
    char out[sizeof expected + 4];
    // Runs from 0 up to one byte short of the need; sizeof counts the terminating NUL, so the last
    // round has room for the characters but not for the NUL.
    for (std::uint32_t capacity = 0; capacity < sizeof expected; ++capacity) {
        // Refilled each round, since the round before has put a NUL at the start.
        std::memset(out, 'x', sizeof out);
        EXPECT_FALSE(FormatMonitorRunCommand(out, capacity, run)) << capacity;
        // With capacity 0 not even the NUL may be written, so the first byte must still be the
        // filler.
        EXPECT_TRUE(capacity == 0 ? out[0] == 'x' : out[0] == 0) << capacity;
        EXPECT_EQ(out[capacity], 'x') << capacity << ": nothing past the capacity";
    }
    EXPECT_TRUE(FormatMonitorRunCommand(out, sizeof expected, run));
    EXPECT_STREQ(out, expected);
    run.area = {0, 0, 0, 600};  // no width: no run could read it
    EXPECT_FALSE(FormatMonitorRunCommand(out, sizeof out, run));
    // The buffer held the complete command from the call above, so the zero shows that the refusal
    // emptied it.
    EXPECT_EQ(out[0], 0);
}

// The order is the program's title, the raw command line, then what was parsed from it. The raw
// text goes out without a newline, so the three run together as one trace.
TEST_F(StartupTest, TraceWritesThreePiecesExactly) {
    const ParsedCommand parsed = ReadCommandLine("/p 987");
    EXPECT_EQ(parsed.switchLetter, 'p');
    EXPECT_EQ(fake::System().debugTexts,
              (std::vector<std::string>{"Glyphrain Screen Saver 1.2\n", "/p 987", "**** p 987\n"}));
}

// An empty command line has switch letter 0, which is written into the line as a NUL. As a C
// string the trace then ends after "**** ", although the formatter went on.
TEST_F(StartupTest, EmptyCommandLineTraceStopsAtTheZeroLetter) {
    ReadCommandLine("");
    ASSERT_EQ(fake::System().debugTexts.size(), 3u);
    EXPECT_EQ(fake::System().debugTexts[1], "");
    EXPECT_EQ(fake::System().debugTexts[2], "**** ");
    char line[24];
    FormatSwitchTrace(line, 0, 0);
    // The length 9 is given on both sides because the NUL in the middle would end a plain
    // comparison: five characters, the NUL, a blank, the digit and the newline.
    EXPECT_EQ(std::string(line, 9), std::string("**** \0 0\n", 9));
}

// This is the longest line there can be: 5 + 1 + 1 + 10 digits + 1 newline, with the NUL 19 bytes,
// inside the 24 reserved.
TEST_F(StartupTest, TraceFormatsHighCodesAndLargeNumbers) {
    char line[24];
    FormatSwitchTrace(line, 0xC9, 4294967295u);
    EXPECT_STREQ(line, "**** \xc9 4294967295\n");
}

// A window with the right class but another title must not count as a running saver.
TEST_F(StartupTest, RunningSaverIsFoundByClassAndTitle) {
    EXPECT_FALSE(FindRunningSaver());
    fake::System().windows.insert({"Glyphrain Viewer", "Other"});
    EXPECT_FALSE(FindRunningSaver());
    fake::System().windows.insert({"Glyphrain Viewer", "Glyphrain Viewer"});
    EXPECT_TRUE(FindRunningSaver());
}

// The full call log is compared, which fixes the order too: the library may be closed only after
// the entry has been called. The window handle is passed through, and the result is the one the
// entry gave.
TEST_F(StartupTest, PasswordChangeCallsTheEntryAndReleasesTheLibrary) {
    fake::System().libraries["MPR.DLL"] = {"PwdChangePasswordA"};
    EXPECT_EQ(ChangeSaverPassword(4321), 1);
    EXPECT_EQ(fake::CallLog(), (std::vector<std::string>{
                                   "OpenSystemLibrary(MPR.DLL)",
                                   "FindLibraryEntry(PwdChangePasswordA)",
                                   "CallPasswordChange(SCRSAVE,4321,0,0)",
                                   "CloseSystemLibrary()",
                               }));
    EXPECT_EQ(fake::System().openLibraries, 0);
}

// Two ways to fail, both giving 0. Without the library nothing was opened, so the log must show no
// lookup and no close; with the library but without its entry, the opened library must still be
// released.
TEST_F(StartupTest, PasswordChangeWithoutLibraryOrEntryGivesZero) {
    EXPECT_EQ(ChangeSaverPassword(0), 0);
    EXPECT_EQ(fake::CallLog(), std::vector<std::string>{"OpenSystemLibrary(MPR.DLL)"});

    fake::Reset();
    fake::System().libraries["MPR.DLL"] = {"SomethingElse"};
    EXPECT_EQ(ChangeSaverPassword(0), 0);
    EXPECT_TRUE(fake::CallsStartingWith("CallPasswordChange").empty());
    EXPECT_EQ(fake::System().openLibraries, 0);
}

}  // namespace
