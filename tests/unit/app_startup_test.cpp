// Start-up: cell grid, command-line grammar, trace writes and the password change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/fake/fake.h"
#include "rain/cell_grid.h"
#include "tests/unit/core_test.h"

namespace {

// Checks the start-up functions by calling them directly and comparing results with the fake
// platform's recorded state. Tests set the inputs first, such as screen size, open windows or
// installed libraries, then make the call and read back the global cell grid, the debug texts, the
// call log or the count of open libraries. Comparisons against whole lists hold only when nothing
// was recorded before the call.
class StartupTest : public CoreTest {};

TEST_F(StartupTest, CellGridFromScreenSize) {
    struct Case {
        platform::Size screen;
        std::int32_t columns, rows;
    };
    // Columns round down and rows round up: 1024 / 14 is 73.1, giving 73 columns as a width but 74
    // rows as a height. No size here is a multiple of 14, so an exact fit is not pinned down.
    for (const Case& c : {Case{{1024, 768}, 73, 55}, Case{{800, 600}, 57, 43},
                          Case{{1280, 1024}, 91, 74}, Case{{1920, 1080}, 137, 78}}) {
        fake::System().screen = c.screen;
        FixCellGrid();
        EXPECT_EQ(cellGrid.cellWidth, 14);
        EXPECT_EQ(cellGrid.cellHeight, 14);
        EXPECT_EQ(cellGrid.maxColumns, c.columns) << c.screen.width;
        EXPECT_EQ(cellGrid.maxRows, c.rows) << c.screen.height;
        EXPECT_EQ(cellGrid.visibleColumns, 0);
        EXPECT_EQ(cellGrid.visibleRows, 0);
    }
}

TEST_F(StartupTest, GrammarTable) {
    struct Case {
        const char* text;
        std::int32_t letter;
        std::uint32_t host;
    };
    // One leading slash or dash is dropped, the next byte is the letter, then at most one colon
    // and any blanks may precede the digits. A second colon, a colon after a blank or a minus sign
    // therefore gives 0. Only A to Z are lowered, and numbers wrap at 32 bits: 99999999999 - 23 *
    // 4294967296 = 1215752191.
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

TEST_F(StartupTest, TraceWritesThreePiecesExactly) {
    const ParsedCommand parsed = ReadCommandLine("/p 987");
    EXPECT_EQ(parsed.switchLetter, 'p');
    EXPECT_EQ(fake::System().debugTexts,
              (std::vector<std::string>{"Glyphrain Screen Saver 1.2\n", "/p 987", "**** p 987\n"}));
}

TEST_F(StartupTest, EmptyCommandLineTraceStopsAtTheZeroLetter) {
    ReadCommandLine("");
    // Even an empty command line makes three writes; the assertion guards the indexing below.
    ASSERT_EQ(fake::System().debugTexts.size(), 3u);
    EXPECT_EQ(fake::System().debugTexts[1], "");
    EXPECT_EQ(fake::System().debugTexts[2], "**** ");
    char line[24];
    FormatSwitchTrace(line, 0, 0);
    // The explicit length of 9 keeps the NUL that stands in the letter's place; a plain C string
    // comparison would stop there and miss the number and newline.
    EXPECT_EQ(std::string(line, 9), std::string("**** \0 0\n", 9));
}

TEST_F(StartupTest, TraceFormatsHighCodesAndLargeNumbers) {
    char line[24];
    FormatSwitchTrace(line, 0xC9, 4294967295u);
    EXPECT_STREQ(line, "**** \xc9 4294967295\n");
}

TEST_F(StartupTest, RunningSaverIsFoundByClassAndTitle) {
    EXPECT_FALSE(FindRunningSaver());
    // One matching string of the pair is not enough.
    fake::System().windows.insert({"Glyphrain Viewer", "Other"});
    EXPECT_FALSE(FindRunningSaver());
    fake::System().windows.insert({"Glyphrain Viewer", "Glyphrain Viewer"});
    EXPECT_TRUE(FindRunningSaver());
}

TEST_F(StartupTest, PasswordChangeCallsTheEntryAndReleasesTheLibrary) {
    fake::System().libraries["MPR.DLL"] = {"PwdChangePasswordA"};
    EXPECT_EQ(ChangeSaverPassword(4321), 1);
    // The exact log fixes the order: the library must stay open until the entry has been called.
    EXPECT_EQ(fake::CallLog(), (std::vector<std::string>{
                                   "OpenSystemLibrary(MPR.DLL)",
                                   "FindLibraryEntry(PwdChangePasswordA)",
                                   "CallPasswordChange(SCRSAVE,4321,0,0)",
                                   "CloseSystemLibrary()",
                               }));
    EXPECT_EQ(fake::System().openLibraries, 0);
}

TEST_F(StartupTest, PasswordChangeWithoutLibraryOrEntryGivesZero) {
    EXPECT_EQ(ChangeSaverPassword(0), 0);
    EXPECT_EQ(fake::CallLog(), std::vector<std::string>{"OpenSystemLibrary(MPR.DLL)"});

    // Starts the second case afresh, so the failed open above cannot affect its checks.
    fake::Reset();
    fake::System().libraries["MPR.DLL"] = {"SomethingElse"};
    EXPECT_EQ(ChangeSaverPassword(0), 0);
    EXPECT_TRUE(fake::CallsStartingWith("CallPasswordChange").empty());
    // A missing entry must still release the library that was opened.
    EXPECT_EQ(fake::System().openLibraries, 0);
}

}  // namespace
