// The configuration dialog's decisions: command decoding, previews, the Preview button, what OK
// stores (ranges, the 16-message cut, empty and overlong texts) and the face picked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/dialog_logic.h"
#include "config/list_model.h"
#include "config/settings.h"
#include "platform/fake/fake.h"
#include "platform/preview.h"
#include "rain/cell_grid.h"
#include "tests/unit/core_test.h"

namespace {

// Checks the dialog's decisions as plain function calls with no dialog running. Results come back
// as return values or land in the globals settings, messageList and cellGrid, which the tests read
// directly.
class DialogLogicTest : public CoreTest {};

// The notification code is looked at before the control id. Code 1 therefore wins even over the OK
// button's id, and code 5 with always-preview off gives None without falling through to the id, as
// the Cancel row shows.
TEST_F(DialogLogicTest, CommandsAreDecodedByCodeFirstThenById) {
    struct Case {
        std::int32_t code, id, alwaysPreview;
        DialogCommand expected;
    };
    const Case cases[] = {
        // A selection change acts from either combo box, and whatever the id says.
        {1, IDC_FONT_NAME, 0, DialogCommand::SelectionChanged},
        {1, IDC_MESSAGE_COMBO, 0, DialogCommand::SelectionChanged},
        {1, kOkId, 1, DialogCommand::SelectionChanged},
        // Typing previews only with always-preview on.
        {5, IDC_MESSAGE_COMBO, 1, DialogCommand::SelectionChanged},
        {5, IDC_MESSAGE_COMBO, 0, DialogCommand::None},
        {5, kCancelId, 0, DialogCommand::None},
        {0, IDC_PREVIEW, 1, DialogCommand::Preview},
        {0, IDC_ADD, 0, DialogCommand::Add},
        {0, IDC_CLEAR, 0, DialogCommand::Clear},
        {0, kOkId, 0, DialogCommand::Ok},
        {0, kCancelId, 0, DialogCommand::Cancel},
        {0, IDC_ALWAYS_PREVIEW, 0, DialogCommand::AlwaysPreviewClicked},
        {0, IDC_RANDOMIZE, 0, DialogCommand::RandomizeClicked},
        {0, IDC_BOLD, 1, DialogCommand::BoldClicked},
        // Other codes (focus changes, drop-downs) still act by the id.
        {3, kOkId, 0, DialogCommand::Ok},
        {0, IDC_FONT_SIZE, 1, DialogCommand::None},
        {0, IDC_PREVIEW_FRAME, 1, DialogCommand::None},
        {0, -1, 0, DialogCommand::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeCommand(c.code, c.id, c.alwaysPreview), c.expected)
            << "code " << c.code << " id " << c.id << " always " << c.alwaysPreview;
    }
}

// The commands are listed by hand and not drawn from the enumeration, so a new command has to be
// added here to be covered. OK gives 0 as well, although it can end the dialog.
TEST_F(DialogLogicTest, OnlyCancelReturnsTrue) {
    for (DialogCommand command : {DialogCommand::None, DialogCommand::SelectionChanged,
                                  DialogCommand::Preview, DialogCommand::Add, DialogCommand::Clear,
                                  DialogCommand::Ok, DialogCommand::AlwaysPreviewClicked,
                                  DialogCommand::RandomizeClicked, DialogCommand::BoldClicked}) {
        EXPECT_EQ(CommandResult(command), 0);
    }
    EXPECT_EQ(CommandResult(DialogCommand::Cancel), 1);
}

// The Preview button is enabled exactly while always-preview is off. Of the four trackbars the
// font size alone asks for a new preview, and then only with always-preview on.
TEST_F(DialogLogicTest, PreviewButtonAndScrollFollowAlwaysPreview) {
    EXPECT_TRUE(PreviewButtonEnabled(0));
    EXPECT_FALSE(PreviewButtonEnabled(1));
    EXPECT_TRUE(ScrollPreviews(IDC_FONT_SIZE, 1));
    EXPECT_FALSE(ScrollPreviews(IDC_FONT_SIZE, 0));
    for (std::int32_t other : {IDC_RAIN_SPEED, IDC_DENSITY, IDC_MESSAGE_SPEED}) {
        EXPECT_FALSE(ScrollPreviews(other, 1)) << other;
    }
    EXPECT_EQ(FlagFromCheck(0), 0);
    EXPECT_EQ(FlagFromCheck(1), 1);
    EXPECT_EQ(FlagFromCheck(2), 1);  // an indeterminate state still gives a 0-or-1 flag
}

// The index order matters beyond this table: StoreTrackbarPositions takes its positions in the
// same order, so swapping two bars would store values under the wrong settings. Comparing the
// member pointers catches a bar tied to the wrong field. A tick frequency of 0, as for rain speed,
// means that no tick call is made for that bar.
TEST_F(DialogLogicTest, TrackbarsCarryTheLoadRangesAndTickSteps) {
    const TrackbarSpec* bars = Trackbars();
    const struct {
        std::int32_t id, minimum, maximum, tickFrequency;
        std::int32_t Settings::*field;
    } expected[kTrackbarCount] = {
        {IDC_RAIN_SPEED, 1, 10, 0, &Settings::GlyphrainSpeed},
        {IDC_DENSITY, 5, 50, 5, &Settings::Density},
        {IDC_MESSAGE_SPEED, 50, 500, 50, &Settings::MessageSpeed},
        {IDC_FONT_SIZE, 8, 30, 2, &Settings::FontSize},
    };
    for (std::int32_t i = 0; i < kTrackbarCount; ++i) {
        EXPECT_EQ(bars[i].id, expected[i].id);
        EXPECT_EQ(bars[i].setting->minimum, expected[i].minimum);
        EXPECT_EQ(bars[i].setting->maximum, expected[i].maximum);
        EXPECT_EQ(bars[i].tickFrequency, expected[i].tickFrequency);
        EXPECT_EQ(bars[i].setting->field, expected[i].field);
    }
}

// The positions are rain speed, density, message speed and font size. Between them the two calls
// touch both ends of each range, since an off-by-one comparison would show only there.
TEST_F(DialogLogicTest, OkStoresPositionsWithinRangeBoundsIncluded) {
    StoreTrackbarPositions({1, 50, 500, 8});
    EXPECT_EQ(settings.GlyphrainSpeed, 1);
    EXPECT_EQ(settings.Density, 50);
    EXPECT_EQ(settings.MessageSpeed, 500);
    EXPECT_EQ(settings.FontSize, 8);
    StoreTrackbarPositions({10, 5, 50, 30});
    EXPECT_EQ(settings.GlyphrainSpeed, 10);
    EXPECT_EQ(settings.Density, 5);
    EXPECT_EQ(settings.MessageSpeed, 50);
    EXPECT_EQ(settings.FontSize, 30);
}

TEST_F(DialogLogicTest, OkLeavesFieldsForPositionsOutOfRange) {
    // The first row is one below each minimum and the second one above each maximum, such as 4 and
    // 51 for a density of 5 to 50.
    const std::int32_t outside[][kTrackbarCount] = {
        {0, 4, 49, 7}, {11, 51, 501, 31}, {-1, -1, -1, -1}};
    for (const auto& positions : outside) {
        // Puts the defaults back before each row, so the numbers expected below are the defaults
        // 5, 32, 150 and 12.
        ResetSettings();
        StoreTrackbarPositions(positions);
        EXPECT_EQ(settings.GlyphrainSpeed, 5);
        EXPECT_EQ(settings.Density, 32);
        EXPECT_EQ(settings.MessageSpeed, 150);
        EXPECT_EQ(settings.FontSize, 12);
    }
    // One field out of range leaves that field alone.
    StoreTrackbarPositions({7, 4, 200, 20});
    // Each position is judged by itself: density 4 is refused and keeps 32, while the three others
    // are stored.
    EXPECT_EQ(settings.GlyphrainSpeed, 7);
    EXPECT_EQ(settings.Density, 32);
    EXPECT_EQ(settings.MessageSpeed, 200);
    EXPECT_EQ(settings.FontSize, 20);
}

// Storing is a protocol of two calls: BeginMessageList empties the list, then AppendMessage is
// called for each text until it returns false.
TEST_F(DialogLogicTest, OkKeepsTheFirstSixteenTextsInListOrder) {
    messageList.count = 3;
    // Leaves an old text in a slot, since the start must clear the slots as well as the count.
    std::strcpy(messageList.texts[2], "OLD");
    BeginMessageList();
    EXPECT_EQ(messageList.count, 0);
    EXPECT_STREQ(messageList.texts[2], "");
    std::int32_t taken = 0;
    for (std::int32_t i = 0; i < 17; ++i) {
        const std::string text = "M" + std::to_string(10 + i);
        // False means that the list is full now, not that this text was refused: the sixteenth
        // text is stored and still returns false. It is counted before the break for that reason.
        const bool more = AppendMessage(text.c_str());
        ++taken;
        if (!more) {
            break;
        }
    }
    EXPECT_EQ(taken, 16);  // the reader stops at the sixteenth
    EXPECT_EQ(messageList.count, 16);
    EXPECT_STREQ(messageList.texts[0], "M10");
    EXPECT_STREQ(messageList.texts[15], "M25");
    EXPECT_FALSE(AppendMessage("M26"));  // the seventeenth is dropped
    EXPECT_EQ(messageList.count, 16);
    EXPECT_STREQ(messageList.texts[15], "M25");
}

// The old count must go even when no text follows, or texts the user has removed would come back.
TEST_F(DialogLogicTest, OkWithNoTextsStoresAnEmptyList) {
    messageList.count = 2;
    BeginMessageList();
    EXPECT_EQ(messageList.count, 0);
}

TEST_F(DialogLogicTest, EmptyTextsAreLeftOutAndLongOnesFitTheirSlot) {
    // An empty text sorts first; stored, it would end the list at the next load.
    BeginMessageList();
    // An empty text is skipped but still returns true, so that the caller goes on to the texts
    // after it.
    EXPECT_TRUE(AppendMessage(""));
    // 255 characters is the longest text that the dialog's 256-byte read can deliver; 63 of them
    // are kept. The text of exactly 63 is the longest that stays uncut.
    const std::string longText(255, 'x');
    EXPECT_TRUE(AppendMessage(longText.c_str()));
    const std::string exact(63, 'y');
    EXPECT_TRUE(AppendMessage(exact.c_str()));
    // Two and not three, because the skipped text took no slot.
    ASSERT_EQ(messageList.count, 2);
    EXPECT_EQ(std::string(messageList.texts[0]), std::string(63, 'x'));
    EXPECT_EQ(std::string(messageList.texts[1]), exact);
    // Nothing spilled into the next slot.
    EXPECT_STREQ(messageList.texts[2], "");
}

// A skipped text must not use up one of the sixteen places; counting calls and not stored texts
// would lose the last one here.
TEST_F(DialogLogicTest, SixteenTextsAfterAnEmptyOneAreAllKept) {
    BeginMessageList();
    AppendMessage("");
    for (std::int32_t i = 0; i < 16; ++i) {
        AppendMessage("T");
    }
    EXPECT_EQ(messageList.count, 16);
}

// A face name has room for 31 characters and the NUL. Unlike a message, a longer name is refused
// whole and not cut, and an empty one is refused too, so FontName keeps the last name that was
// taken.
TEST_F(DialogLogicTest, FaceNamesThatFitAreTakenOthersLeaveFontName) {
    TakeFontName("Liberation Sans");
    EXPECT_STREQ(settings.FontName, "Liberation Sans");
    const std::string longest(31, 'F');
    TakeFontName(longest.c_str());
    EXPECT_EQ(std::string(settings.FontName), longest);
    TakeFontName(std::string(32, 'G').c_str());
    EXPECT_EQ(std::string(settings.FontName), longest);
    TakeFontName("");
    EXPECT_EQ(std::string(settings.FontName), longest);
}

// Half the difference, truncated toward zero: (136 - 73) / 2 is 31, and (60 - 73) / 2 is -6, where
// a shift or a floor would give -7. A negative offset means the picture is larger than its frame.
TEST_F(DialogLogicTest, PreviewPictureIsCentredWithSignedTruncation) {
    struct Case {
        std::int32_t client, picture, expected;
    };
    const Case cases[] = {{135, 73, 31}, {136, 73, 31}, {73, 73, 0}, {60, 73, -6}, {0, 73, -36}};
    for (const Case& c : cases) {
        EXPECT_EQ(CentredOffset(c.client, c.picture), c.expected) << c.client << " " << c.picture;
    }
}

// The visible part is overwritten with the maxima, so the 10 columns left from earlier use must
// not survive.
TEST_F(DialogLogicTest, WholeGridForPreview) {
    cellGrid.maxColumns = 73;
    cellGrid.maxRows = 55;
    cellGrid.visibleColumns = 10;
    UseWholeGrid();
    EXPECT_EQ(cellGrid.visibleColumns, 73);
    EXPECT_EQ(cellGrid.visibleRows, 55);
}

// Checks the fake itself, because the configuration-mode tests rest on its pixels, copy records
// and release count.
TEST_F(DialogLogicTest, FakeSurfaceKeepsPixelsAndCopies) {
    const platform::DrawContext surface = platform::CreatePreviewSurface(73, 55);
    EXPECT_EQ(surface, fake::kPreviewSurfaceContext);
    EXPECT_EQ(platform::PreviewSurfaceContext(), surface);
    platform::SetSurfacePixel(surface, 3, 4, 0x0080FF80);
    EXPECT_EQ(fake::SurfacePixel(surface, 3, 4), 0x0080FF80u);
    // Reading with x and y exchanged must miss, which shows that the axes are not mixed up; a
    // pixel nobody set reads as the invalid colour.
    EXPECT_EQ(fake::SurfacePixel(surface, 4, 3), platform::kInvalidColour);
    platform::CopyPreviewSurface(fake::kWindowContext, -6, 31, 36, 28, 0x0000FF00);
    ASSERT_EQ(fake::Preview().copies.size(), 1u);
    // The record keeps the width of the surface, 73, although the call asked for a grid of 36 by
    // 28.
    EXPECT_EQ(fake::Preview().copies[0].width, 73);
    EXPECT_EQ(fake::Preview().copies[0].x, -6);
    platform::ReleasePreviewSurface();
    // A second release does nothing, so the count below stays at 1.
    platform::ReleasePreviewSurface();
    EXPECT_EQ(fake::Preview().releases, 1);
    EXPECT_TRUE(platform::IsNone(platform::PreviewSurfaceContext()));
    platform::CopyPreviewSurface(fake::kWindowContext, 0, 0, 73, 55, 0x0000FF00);
    EXPECT_EQ(fake::Preview().copies.size(), 1u);  // no surface, no copy
}

// The glyph-size and colour lists against the settings, values no item has included.
TEST_F(DialogLogicTest, GlyphSizeAndColourItemsMapToTheirSettings) {
    // Item 0 is the automatic size and items 1 to 7 stand for sizes 2 to 8, so the item is the
    // size less one. Size 1 has no item and shows as automatic, like 9 and -1.
    const struct {
        std::int32_t glyphSize, item;
    } sizes[] = {{0, 0}, {2, 1}, {3, 2}, {8, 7}, {1, 0}, {9, 0}, {-1, 0}};
    for (const auto& c : sizes) {
        EXPECT_EQ(GlyphSizeItem(c.glyphSize), c.item) << c.glyphSize;
    }
    // The way back adds one, so item 4 is size 5. Item 0 and indexes outside the list give 0, and
    // a size of 1 can't come out.
    const struct {
        std::int32_t item, glyphSize;
    } items[] = {{0, 0}, {1, 2}, {4, 5}, {7, 8}, {-1, 0}, {8, 0}};
    for (const auto& c : items) {
        EXPECT_EQ(GlyphSizeOfItem(c.item), c.glyphSize) << c.item;
    }
    EXPECT_EQ(ColourItem(0x0000FF00), 0);
    EXPECT_EQ(ColourItem(0x00C060FF), 7);  // pink
    EXPECT_EQ(ColourItem(0x7F00FF00), 0);  // the top byte is no part of the colour
    EXPECT_EQ(ColourItem(0x00123456), kCustomColourItem);
    // A marker: an item without a named colour returns false and must leave the variable alone.
    std::int32_t colour = 7;
    EXPECT_FALSE(NamedColourOfItem(kCustomColourItem, &colour));
    EXPECT_FALSE(NamedColourOfItem(-1, &colour));
    EXPECT_EQ(colour, 7);
    EXPECT_TRUE(NamedColourOfItem(2, &colour));
    // The low byte holds red, so this value is full red with a little green and blue.
    EXPECT_EQ(colour, 0x002828FF);  // red

    // OK takes what the fields take, and leaves them for anything else.
    StoreDisplayChoices({0, 2, 5, 0x00123456});
    // The values are given as monitors, clock, glyph size and colour; the clock's 2 is reduced to
    // 1 like a check box state.
    EXPECT_EQ(settings.EveryMonitor, 0);
    EXPECT_EQ(settings.ShowClock, 1);
    EXPECT_EQ(settings.GlyphSize, 5);
    EXPECT_EQ(settings.RainColor, 0x00123456);
    // Size 9 is beyond the list and the colour has a bit set in its top byte, so both fields keep
    // what the call above stored. ColourItem only ignores that byte, while storing refuses it.
    StoreDisplayChoices({1, 0, 9, 0x01000000});
    EXPECT_EQ(settings.GlyphSize, 5);
    EXPECT_EQ(settings.RainColor, 0x00123456);
}

// The preview's grid at a cell size: the screen's columns and rows, at most the maxima.
TEST_F(DialogLogicTest, PreviewGridFollowsTheCellSize) {
    // The screen and the maxima are set by hand, so the result depends on nothing but the cell
    // size passed in.
    cellGrid.screenWidth = 1024;
    cellGrid.screenHeight = 768;
    cellGrid.maxColumns = 73;
    cellGrid.maxRows = 55;
    const struct {
        std::int32_t cell, columns, rows;
    } cases[] = {{14, 73, 55}, {0, 73, 55}, {21, 48, 37}, {28, 36, 28}, {56, 18, 14}};
    // For cells of 21 pixels 1024 / 21 gives 48 columns, and 768 / 21 gives 36, plus one row, 37.
    // A cell size of 0 gives the grid of 14 pixels.
    for (const auto& c : cases) {
        UsePreviewGrid(c.cell);
        EXPECT_EQ(cellGrid.visibleColumns, c.columns) << c.cell;
        EXPECT_EQ(cellGrid.visibleRows, c.rows) << c.cell;
    }
}

// The dialogs' lists keep their items as the system's sorted combo box does.
TEST(ListModelTest, SortsSearchesAndKeepsItsSelectionAsTheComboBoxDoes) {
    ListModel list;
    for (const char* text : {"beta", "Alpha", "alpha", "\xC3\x84rger", "", "Zed"}) {
        list.Add(text);
    }
    // ASCII case ignored, equal texts in their order of adding, other bytes by value.
    EXPECT_EQ(list.Items(),
              (std::vector<std::string>{"", "Alpha", "alpha", "beta", "Zed", "\xC3\x84rger"}));
    // The selection follows the item and not its index. "beta" is item 3, moves to 4 when "AAA" is
    // sorted in at 1, and returns to 3 when the empty item 0 is deleted.
    list.Select(3);
    EXPECT_EQ(list.Add("AAA"), 1);
    EXPECT_EQ(list.Selected(), 4);  // "beta" stays selected
    EXPECT_TRUE(list.Delete(0));
    EXPECT_EQ(list.Selected(), 3);
    // An index beyond the end deletes nothing and reports false.
    EXPECT_FALSE(list.Delete(9));
    EXPECT_TRUE(list.Delete(3));
    EXPECT_EQ(list.Selected(), -1);  // gone with its item
    list.Select(99);
    EXPECT_EQ(list.Selected(), -1);

    // The search runs from item 1 round to item 0.
    EXPECT_EQ(list.FindPrefix("a"), 1);  // "Alpha" before "AAA" at item 0
    EXPECT_EQ(list.FindPrefix("aaa"), 0);
    EXPECT_EQ(list.FindPrefix("\xC3\x84"), 4);
    EXPECT_EQ(list.FindPrefix("q"), -1);

    // Six bytes fit five characters and the NUL. The text at item 4 has six bytes of its own, as
    // its first letter takes two, and would need seven.
    char out[6];
    EXPECT_TRUE(list.Read(1, out, sizeof out));  // "Alpha" and its NUL fit
    EXPECT_STREQ(out, "Alpha");
    EXPECT_FALSE(list.Read(4, out, sizeof out));  // "\xC3\x84rger" does not: nothing is read
    EXPECT_FALSE(list.Read(5, out, sizeof out));

    // The unsorted kind keeps the order of adding, which a list needs when an item's index stands
    // for a value.
    ListModel unsorted(false);
    unsorted.Add("b");
    unsorted.Add("a");
    EXPECT_EQ(unsorted.Items(), (std::vector<std::string>{"b", "a"}));
}

}  // namespace
