// Configuration mode against the fake dialog, played as a user plays it: the order of the
// initialization, the previews and when they come, Add, Clear, what OK stores (the 16-message
// cut, the trackbar positions) and that Cancel and the close box store nothing.
#include "config/config_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "config/dialog_logic.h"
#include "config/settings.h"
#include "message/message_canvas.h"
#include "message/text_canvas.h"
#include "platform/config_dialog.h"
#include "platform/fake/fake.h"
#include "rain/cell_grid.h"
#include "tests/unit/core_test.h"

namespace {

using Steps = std::vector<std::function<void()>>;

// The colour that marks text on the preview surface, wherever the fake canvas has ink.
constexpr platform::PackedColour kInk = 0x0080FF80;

// Runs the whole configuration mode against the fake dialog. A test prepares the settings and
// messages, hands over a script of user actions, and afterwards reads the call log, the lists, the
// settings and the fake registry.
class ConfigModeTest : public CoreTest {
protected:
    // Tests with a table call this again for each case to start from fresh state, so it has to
    // stand being run repeatedly within one test.
    void SetUp() override {
        CoreTest::SetUp();
        FixCellGrid();  // the fake's 1024 x 768 screen: 73 x 55 cells
        // Whatever text is drawn, the canvas shows this ink at the top left.
        fake::TextCanvas().inkPicture = {"##", "##"};
    }

    // Appends straight into the global list, without AppendMessage and its limits. The caller must
    // keep within the list's sixteen places and give texts that fit a slot.
    void Store(const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            std::strcpy(messageList.texts[messageList.count++], text.c_str());
        }
    }

    // The steps are carried out inside RunConfigDialog, so they may capture a test's local
    // variables by reference. When Run returns the dialog has ended; with an empty script the
    // close box ends it after the first preview.
    void Run(Steps steps) {
        fake::Dialog().script = std::move(steps);
        EXPECT_EQ(RunConfigDialog(0), 0);
    }

    static std::vector<std::string> Items(std::int32_t id) {
        return fake::Dialog().lists[id].Items();
    }

    // Previews carried out so far: each draws into the frame once.
    static std::size_t Previews() {
        return fake::CallsStartingWith("AcquirePreviewFrameContext").size();
    }

    // Reads the stored list in memory up to its count, not the items in the dialog's combo box.
    static std::vector<std::string> StoredMessages() {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < messageList.count; ++i) {
            out.emplace_back(messageList.texts[i]);
        }
        return out;
    }
};

// Pins down the order of calls from opening to destruction. The preview surface is made before the
// dialog is shown and released last, because the dialog draws into it until it ends.
TEST_F(ConfigModeTest, RunsInitializationPreviewAndEndInOrder) {
    Store({"zeta", "HELLO", "beta"});
    // The values differ from one another and from the defaults where they can, so a control filled
    // from the wrong setting shows in the log.
    settings.AlwaysPreview = 0;
    settings.Randomize = 1;
    settings.FontBold = 0;
    settings.GlyphrainSpeed = 3;
    settings.Density = 45;
    settings.MessageSpeed = 300;
    settings.FontSize = 20;
    Run({});

    // These are beginnings of calls: "SetTrackbar" lets through ranges, ticks and positions alike.
    // The two AddTextItem entries carry their arguments, so just the first item of each list of
    // texts gets into the comparison, and the lists are checked in full further down.
    const std::vector<std::string> wanted = {"CreatePreviewSurface",
                                             "ShowConfigDialog",
                                             "CreateCompatibleCanvas",
                                             "AddListItem",
                                             "SelectListItem",
                                             "PostPreviewCommand",
                                             "SetTrackbar",
                                             "SetCheckBox",
                                             "EnableControl",
                                             "FillFontList",
                                             "FindListItemPrefix",
                                             "AddTextItem(1024,16)",
                                             "AddTextItem(1025,40)",
                                             "TrackbarPosition",
                                             "ReadEditText",
                                             "AcquirePreviewFrameContext",
                                             "CopyPreviewSurface",
                                             "ReleasePreviewFrameContext",
                                             "EndConfigDialog",
                                             "DeleteMemoryContext",
                                             "ReleasePreviewSurface"};
    std::vector<std::string> calls;
    for (const std::string& call : fake::CallLog()) {
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for a prefix.
        if (std::any_of(wanted.begin(), wanted.end(),
                        [&](const std::string& w) { return call.rfind(w, 0) == 0; })) {
            // The text canvas's context by name only: its handle is the fake's to choose.
            calls.push_back(call.rfind("DeleteMemoryContext", 0) == 0 ? "DeleteMemoryContext"
                                                                      : call);
        }
    }
    // The preview command is posted while the messages are being filled in, before the trackbars
    // have their values, but it is carried out only after the initialization. Reading the font
    // size trackbar then finds 20 and not an unset position. Ranges come before positions, so no
    // position is set against a range still to come. The copy lands at (135 - 73) / 2 = 31 and (87
    // - 55) / 2 = 16.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "CreatePreviewSurface(73,55)",
                         "ShowConfigDialog(0)",
                         "CreateCompatibleCanvas(256,768)",
                         "AddListItem(1003,zeta)",
                         "AddListItem(1003,HELLO)",
                         "AddListItem(1003,beta)",
                         "SelectListItem(1003,0)",
                         "PostPreviewCommand()",
                         "SetTrackbarRange(1015,1,10)",
                         "SetTrackbarRange(1016,5,50)",
                         "SetTrackbarRange(1017,50,500)",
                         "SetTrackbarRange(1018,8,30)",
                         "SetTrackbarTicks(1016,5)",
                         "SetTrackbarTicks(1017,50)",
                         "SetTrackbarTicks(1018,2)",
                         "SetTrackbarPosition(1015,3)",
                         "SetTrackbarPosition(1016,45)",
                         "SetTrackbarPosition(1017,300)",
                         "SetTrackbarPosition(1018,20)",
                         "SetCheckBox(1013,0)",
                         "SetCheckBox(1014,1)",
                         "SetCheckBox(1019,0)",
                         "EnableControl(1009,1)",
                         "FillFontList(1020)",
                         "FindListItemPrefix(1020,MS Sans Serif)",
                         "SelectListItem(1020,3)",  // Arial, Arial, Courier New, MS Sans Serif
                         // Then the controls of the later settings, behind the original ones.
                         "SetCheckBox(1022,1)",
                         "SetCheckBox(1023,0)",
                         "AddTextItem(1024,16)",
                         "SelectListItem(1024,0)",
                         "AddTextItem(1025,40)",
                         "SelectListItem(1025,0)",
                         // The posted first preview, also with always-preview off.
                         "TrackbarPosition(1018)",
                         "ReadEditText(1003,256)",
                         "AcquirePreviewFrameContext()",
                         "CopyPreviewSurface(31,16)",  // centred in the 135 x 87 frame
                         "ReleasePreviewFrameContext()",
                         // The close box, then the destruction.
                         "EndConfigDialog()",
                         "DeleteMemoryContext",
                         "ReleasePreviewSurface()",
                     }));

    // The texts were stored in another order; the combo box sorts them without regard to case, and
    // so item 0, selected at the start, is "beta".
    EXPECT_EQ(Items(IDC_MESSAGE_COMBO), (std::vector<std::string>{"beta", "HELLO", "zeta"}));
    EXPECT_EQ(fake::Dialog().editText, "beta");
    EXPECT_STREQ(messageCanvas.text, "beta");
    // The ink picture is two pixels wide, so pixel 0 has ink and pixel 2 must have stayed black.
    EXPECT_EQ(fake::SurfacePixel(fake::kPreviewSurfaceContext, 0, 0), kInk);
    EXPECT_EQ(fake::SurfacePixel(fake::kPreviewSurfaceContext, 2, 0), 0u);
    EXPECT_EQ(cellGrid.visibleColumns, 73);
    EXPECT_EQ(cellGrid.visibleRows, 55);
    // Each frame context that was acquired has been given back, and the text canvas's memory
    // context is gone with the dialog.
    EXPECT_EQ(fake::Dialog().framesHeld, 0);
    EXPECT_TRUE(platform::IsNone(textCanvas.memoryContext));
    EXPECT_EQ(Items(IDC_FONT_NAME)[3], "MS Sans Serif");
    // The lists of the program's texts keep their order: automatic, 1 to 4 in halves; the
    // named colours, then the user's own.
    EXPECT_EQ(Items(IDC_GLYPH_SIZE),
              (std::vector<std::string>{"#16", "#17", "#18", "#19", "#20", "#21", "#22", "#23"}));
    // Eight named colours and the user's own, which has to stay last because its index is the
    // custom item's.
    EXPECT_EQ(Items(IDC_RAIN_COLOUR).size(), 9u);
    EXPECT_EQ(Items(IDC_RAIN_COLOUR).back(), "#40");
    // Green rain: the message's cells in green, on the whole scale-1 grid.
    ASSERT_EQ(fake::Preview().copies.size(), 1u);
    EXPECT_EQ(fake::Preview().copies[0].ink, 0x0000FF00u);
    EXPECT_EQ(fake::Preview().copies[0].columns, 73);
    EXPECT_EQ(fake::Preview().copies[0].rows, 55);
}

// The stored choices show on opening; OK stores what the controls hold, Cancel nothing.
TEST_F(ConfigModeTest, MonitorsClockSizeAndColourOpenAsStoredAndOkStoresThem) {
    // The first four numbers are the stored settings; the last two are the list items expected for
    // them.
    struct Case {
        const char* what;
        std::int32_t everyMonitor, showClock, glyphSize, colour;
        std::int32_t sizeItem, colourItem;
    };
    const Case cases[] = {
        {"defaults", 1, 0, 0, 0x0000FF00, 0, 0},
        {"main monitor, clock, 1.5, red", 0, 1, 3, 0x002828FF, 2, 2},
        {"4, a colour of one's own", 1, 1, 8, 0x00123456, 7, kCustomColourItem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens a new dialog on fresh settings and a fresh registry, so nothing saved by
        // the case before can satisfy the checks.
        SetUp();
        settings.EveryMonitor = c.everyMonitor;
        settings.ShowClock = c.showClock;
        settings.GlyphSize = c.glyphSize;
        settings.RainColor = c.colour;
        // Both check boxes are clicked once and the lists are left alone. The flags must therefore
        // be stored reversed, as 1 minus the old value, and size and colour unchanged; the custom
        // colour has to survive although no item names it.
        Run({[] { fake::ClickButton(IDC_EVERY_MONITOR); },
             [] { fake::ClickButton(IDC_SHOW_CLOCK); }, [] { fake::ClickButton(kOkId); }});
        EXPECT_EQ(fake::Dialog().lists[IDC_GLYPH_SIZE].Selected(), c.sizeItem);
        EXPECT_EQ(fake::Dialog().lists[IDC_RAIN_COLOUR].Selected(), c.colourItem);
        EXPECT_EQ(fake::Registry().keys.at(kSettingsKey).at("EveryMonitor").data,
                  fake::NumberBytes(1 - c.everyMonitor));
        EXPECT_EQ(fake::Registry().keys.at(kSettingsKey).at("ShowClock").data,
                  fake::NumberBytes(1 - c.showClock));
        EXPECT_EQ(fake::Registry().keys.at(kSettingsKey).at("GlyphSize").data,
                  fake::NumberBytes(c.glyphSize));
        EXPECT_EQ(fake::Registry().keys.at(kSettingsKey).at("RainColor").data,
                  fake::NumberBytes(c.colour));
    }
    // The same controls with Cancel: the picks were previewed, but they live in the controls until
    // OK reads them, so the settings keep their defaults and the registry key is not even opened.
    SetUp();
    Run({[] { fake::PickListItem(IDC_GLYPH_SIZE, 4); },
         [] { fake::PickListItem(IDC_RAIN_COLOUR, 1); }, [] { fake::ClickButton(IDC_SHOW_CLOCK); },
         [] { fake::ClickButton(kCancelId); }});
    EXPECT_TRUE(fake::CallsStartingWith("OpenUserKey").empty());
    EXPECT_EQ(settings.GlyphSize, 0);
    EXPECT_EQ(settings.RainColor, 0x0000FF00);
    EXPECT_EQ(settings.ShowClock, 0);
}

// The preview stands for the same screen at any size: the grid of the chosen cells, stretched
// over the scale-1 picture, the message's cells in the chosen colour.
TEST_F(ConfigModeTest, PreviewShowsTheChosenSizeAndColourAtOnce) {
    // With always-preview off, a preview after a pick can come only from the pick itself.
    settings.AlwaysPreview = 0;  // picks preview whatever it says
    // The automatic size at 144 dpi is 14 * 1.5 = 21 pixels, which gives 1024 / 21 = 48 columns
    // and 768 / 21 + 1 = 37 rows.
    fake::Dialog().displayDpi = 144;
    Run({[] { fake::PickListItem(IDC_GLYPH_SIZE, 3); },   // 2: cells of 28 pixels
         [] { fake::PickListItem(IDC_RAIN_COLOUR, 2); },  // red
         [] { fake::PickListItem(IDC_GLYPH_SIZE, 0); },   // automatic at 144 dpi: 21 pixels
         [] { fake::ClickButton(kOkId); }});
    const std::vector<fake::SurfaceCopy>& copies = fake::Preview().copies;
    // One copy for the opening preview and one for each of the three picks; OK adds none.
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ(copies[0].columns, 48);  // the first preview: automatic at 144 dpi
    EXPECT_EQ(copies[0].rows, 37);
    EXPECT_EQ(copies[1].columns, 36);  // 1024 / 28, 768 / 28 + 1
    EXPECT_EQ(copies[1].rows, 28);
    // The size was picked before the colour, so this copy still has the default green and the red
    // begins with the next one.
    EXPECT_EQ(copies[1].ink, 0x0000FF00u);
    EXPECT_EQ(copies[2].ink, 0x002828FFu);
    EXPECT_EQ(copies[2].columns, 36);
    // Going back to the automatic size returns the 48 columns of the opening.
    EXPECT_EQ(copies[3].columns, 48);
    for (const fake::SurfaceCopy& copy : copies) {
        EXPECT_EQ(copy.width, 73);  // always over the whole surface, centred alike
        EXPECT_EQ(copy.x, 31);
    }
    // OK stores the automatic choice as 0 and not as the 21 pixels it came to here, so the size
    // goes on following the display.
    EXPECT_EQ(settings.GlyphSize, 0);
    EXPECT_EQ(settings.RainColor, 0x002828FF);
}

// Picking the last colour item opens the chooser on the colour in use. The result goes into the
// dialog's current choice, and OK stores it.
TEST_F(ConfigModeTest, TheUsersOwnColourComesFromTheChooserAndCancellingKeepsThePrevious) {
    settings.RainColor = 0x00FF7828;  // blue
    fake::Dialog().chooserColour = 0x00123456;
    Run({[] { fake::PickListItem(IDC_RAIN_COLOUR, kCustomColourItem); },  // cancelled
         [] { fake::Dialog().chooserPicks = true; },
         [] { fake::PickListItem(IDC_RAIN_COLOUR, kCustomColourItem); },
         [] { fake::PickListItem(IDC_RAIN_COLOUR, kCustomColourItem); },  // opens on it
         [] { fake::ClickButton(kOkId); }});
    // Three openings: the first is cancelled, so the second starts on blue again; the second picks
    // the new colour, and the third starts on that.
    EXPECT_EQ(fake::Dialog().chooserOpenedOn,
              (std::vector<std::int32_t>{0x00FF7828, 0x00FF7828, 0x00123456}));
    EXPECT_EQ(settings.RainColor, 0x00123456);
    EXPECT_EQ(fake::Dialog().lists[IDC_RAIN_COLOUR].Selected(), kCustomColourItem);
    // The cancelled chooser put the list back on blue before the next opening.
    EXPECT_EQ(fake::CallsStartingWith("SelectListItem(1025,1)").size(), 2u);
}

// Settings that cannot be written are said, and the dialog stays open for another try.
TEST_F(ConfigModeTest, OkThatCannotSaveSaysSoAndKeepsTheDialogOpen) {
    // Saving can fail when the key is opened or only when it is closed. A failed close counts as a
    // failed save too, since the values may not have been kept.
    for (const bool atClose : {false, true}) {
        SCOPED_TRACE(atClose ? "kept at the close" : "the key denied");
        SetUp();
        // The conditional picks which of the two status fields is assigned. The first OK meets
        // that failure, both fields are then set back to success, and the second OK has to go
        // through.
        Run({[atClose] {
                 (atClose ? fake::Registry().closeStatus : fake::Registry().openStatus) =
                     platform::kRegistryAccessDenied;
             },
             [] { fake::ClickButton(kOkId); },
             [] { fake::Registry().closeStatus = platform::kRegistrySuccess; },
             [] { fake::Registry().openStatus = platform::kRegistrySuccess; },
             [] { EXPECT_FALSE(fake::Dialog().ended); }, [] { fake::ClickButton(kOkId); }});
        // One message for two presses of OK: the first reported its failure and the second had
        // nothing to report.
        EXPECT_EQ(fake::Dialog().failuresShown, (std::vector<std::int32_t>{IDS_SAVE_FAILED}));
        // A single end and a single opening show that the dialog stayed up between the two
        // attempts and was not closed and shown again.
        EXPECT_EQ(fake::CallsStartingWith("EndConfigDialog").size(), 1u);
        EXPECT_EQ(fake::CallsStartingWith("ShowConfigDialog").size(), 1u);
        EXPECT_TRUE(fake::Registry().keys.count(kSettingsKey) != 0);
    }
}

// With no messages there is no item to select, but the first preview still runs and draws the
// empty field. The frame is cleared that way, and an empty text must be drawn without trouble.
TEST_F(ConfigModeTest, EmptyListOpensWithAnEmptyFieldAndPreviewsIt) {
    Run({});
    EXPECT_TRUE(Items(IDC_MESSAGE_COMBO).empty());
    EXPECT_EQ(fake::Dialog().editText, "");
    EXPECT_EQ(fake::Dialog().lists[IDC_MESSAGE_COMBO].Selected(), -1);
    ASSERT_EQ(fake::TextCanvas().textsDrawn.size(), 1u);
    EXPECT_EQ(fake::TextCanvas().textsDrawn[0], "");
    EXPECT_EQ(fake::Dialog().enabled[IDC_PREVIEW], false);  // always-preview is on by default
}

// The triggers are played with always-preview off and on, and the number of previews each one
// causes is counted.
TEST_F(ConfigModeTest, PreviewsFollowAlwaysPreview) {
    struct Trigger {
        const char* name;
        std::function<void()> act;
        bool onlyWithAlwaysPreview;
    };
    // The last field tells whether the action changes the look of the message text. The four
    // others must cause no preview even with always-preview on.
    const Trigger triggers[] = {
        {"typing", [] { fake::TypeText("HELLO"); }, true},
        {"font size", [] { fake::DragTrackbar(IDC_FONT_SIZE, 14); }, true},
        {"bold", [] { fake::ClickButton(IDC_BOLD); }, true},
        {"density", [] { fake::DragTrackbar(IDC_DENSITY, 20); }, false},
        {"rain speed", [] { fake::DragTrackbar(IDC_RAIN_SPEED, 2); }, false},
        {"message speed", [] { fake::DragTrackbar(IDC_MESSAGE_SPEED, 100); }, false},
        {"random", [] { fake::ClickButton(IDC_RANDOMIZE); }, false},
    };
    for (const std::int32_t always : {0, 1}) {
        for (const Trigger& trigger : triggers) {
            SCOPED_TRACE(std::string(trigger.name) + (always ? ", always on" : ", always off"));
            SetUp();
            settings.AlwaysPreview = always;
            std::size_t before = 0;
            // The count is taken in the first step, after the opening preview has run, so that
            // preview is not put down to the trigger. The third step reads it again before the
            // dialog ends.
            Run({[&] { before = Previews(); }, trigger.act,
                 [&] {
                     const bool previews = trigger.onlyWithAlwaysPreview && always == 1;
                     EXPECT_EQ(Previews() - before, previews ? 1u : 0u);
                 }});
        }
    }
    // Picking from either list, and the Preview command itself, preview either way; so does the
    // command while the button is disabled.
    for (const std::int32_t always : {0, 1}) {
        // These three actions preview in both states, so the difference must be 3 each time. With
        // always-preview on, the click stands for a command that arrives although its button is
        // disabled.
        SetUp();
        Store({"HELLO"});
        settings.AlwaysPreview = always;
        std::size_t before = 0;
        Run({[&] { before = Previews(); }, [] { fake::PickListItem(IDC_MESSAGE_COMBO, 0); },
             [] { fake::PickListItem(IDC_FONT_NAME, 0); }, [] { fake::ClickButton(IDC_PREVIEW); },
             [&] { EXPECT_EQ(Previews() - before, 3u) << "always " << always; }});
    }
}

// Add takes the text of the field and not of the selection, and Clear deletes the selected item
// and then selects item 0. The steps build on one another, so their order matters.
TEST_F(ConfigModeTest, AddPutsTheFieldIntoTheSortedListAndClearDeletesTheSelection) {
    Store({"beta"});
    settings.AlwaysPreview = 0;
    Run({
        [] {
            // Sets the field without the typing notification, so the preview checked in the next
            // step can come only from Add.
            fake::Dialog().editText = "Alpha";
            fake::ClickButton(IDC_ADD);
        },
        [] {
            EXPECT_EQ(Items(IDC_MESSAGE_COMBO), (std::vector<std::string>{"Alpha", "beta"}));
            EXPECT_EQ(fake::Dialog().editText, "Alpha");  // the field keeps its text
            EXPECT_STREQ(messageCanvas.text, "Alpha");    // and Add previews it
            // Item 1 is "beta"; picking it also puts its text into the field, and Clear has to
            // replace that with the text of item 0.
            fake::PickListItem(IDC_MESSAGE_COMBO, 1);
            fake::ClickButton(IDC_CLEAR);
        },
        [] {
            EXPECT_EQ(Items(IDC_MESSAGE_COMBO), (std::vector<std::string>{"Alpha"}));
            EXPECT_EQ(fake::Dialog().editText, "Alpha");  // item 0 selected again
            // With no item selected nothing is deleted, and item 0 is selected all the same.
            platform::SelectListItem(fake::kDialogWindow, IDC_MESSAGE_COMBO, -1);
            fake::ClickButton(IDC_CLEAR);
        },
        [] {
            EXPECT_EQ(Items(IDC_MESSAGE_COMBO), (std::vector<std::string>{"Alpha"}));
            EXPECT_EQ(fake::Dialog().lists[IDC_MESSAGE_COMBO].Selected(), 0);
            fake::ClickButton(kOkId);
        },
    });
    // What is stored comes from the list as it stands when OK is pressed, so the deleted message
    // is gone.
    EXPECT_EQ(StoredMessages(), (std::vector<std::string>{"Alpha"}));
}

// Eighteen texts go into the list and the first sixteen in sorted order are stored, whatever the
// order in which they were added.
TEST_F(ConfigModeTest, OkStoresTheFirstSixteenSortedTextsAndThePositionsThenSaves) {
    Steps steps;
    // The loop adds M26 first and M10 last. Storing by age would keep M26 and lose M10, so the two
    // orders can't be confused.
    for (std::int32_t i = 16; i >= 0; --i) {  // added in reverse, listed in order
        steps.push_back([i] {
            fake::Dialog().editText = "M" + std::to_string(10 + i);
            fake::ClickButton(IDC_ADD);
        });
    }
    steps.push_back([] {
        fake::Dialog().editText = std::string(255, 'x');  // beyond a slot, sorts last
        fake::ClickButton(IDC_ADD);
        // Left in the field without Add: OK reads the list, not the field.
        fake::Dialog().editText = "not added";
        fake::DragTrackbar(IDC_RAIN_SPEED, 9);
        fake::DragTrackbar(IDC_DENSITY, 5);
        fake::DragTrackbar(IDC_MESSAGE_SPEED, 500);
        fake::DragTrackbar(IDC_FONT_SIZE, 22);
        EXPECT_EQ(settings.FontSize, 12);  // the trackbars change nothing before OK
        fake::ClickButton(kOkId);
    });
    Run(std::move(steps));
    ASSERT_EQ(messageList.count, 16);
    EXPECT_STREQ(messageList.texts[0], "M10");
    EXPECT_STREQ(messageList.texts[15], "M25");
    EXPECT_EQ(settings.GlyphrainSpeed, 9);
    EXPECT_EQ(settings.Density, 5);
    EXPECT_EQ(settings.MessageSpeed, 500);
    EXPECT_EQ(settings.FontSize, 22);
    // Saved before the dialog ends.
    const std::vector<std::string>& log = fake::CallLog();
    // Font size is written as a four-byte number. Finding its write before the end of the dialog
    // shows that saving comes first, which it must, as a failed save has to leave the dialog open.
    const auto saved = std::find(log.begin(), log.end(), "SetValue(FontSize,4,4)");
    const auto ended = std::find(log.begin(), log.end(), "EndConfigDialog()");
    ASSERT_NE(saved, log.end());
    EXPECT_LT(saved, ended);
}

// A text is cut twice, on reading the field at 255 bytes and on storing at 63 characters. Neither
// cut may leave half of a character made of several bytes.
TEST_F(ConfigModeTest, AddAndOkCutTextsOnAWholeCharacter) {
    struct Case {
        fake::NarrowCodePage codePage;
        std::string character;  // two or three bytes
    };
    const Case cases[] = {{fake::NarrowCodePage::Utf8, "\xD0\x96"},
                          {fake::NarrowCodePage::Utf8, "\xE4\xBD\xA0"},
                          {fake::NarrowCodePage::DoubleByte, "\x82\xA0"}};
    for (const Case& c : cases) {
        SetUp();
        fake::System().codePage = c.codePage;
        // The single-byte start shifts the characters against the limit. With three-byte
        // characters 255 bytes would end inside one, so the cut has to fall back to 253; with
        // two-byte characters 1 + 127 * 2 is exactly 255.
        std::string typed = "A";  // 300 bytes and more: beyond the edit buffer and a slot
        while (typed.size() < 300) {
            typed += c.character;
        }
        const std::size_t n = c.character.size();
        Run({[&] {
            fake::Dialog().editText = typed;
            fake::ClickButton(IDC_ADD);
            fake::ClickButton(kOkId);
        }});
        // The longest start of whole characters within 255 bytes, and its first 63 characters.
        EXPECT_EQ(Items(IDC_MESSAGE_COMBO),
                  std::vector<std::string>{typed.substr(0, 1 + (254 / n) * n)});
        // The stored part is counted in characters: the "A" and 62 more. With three-byte
        // characters that is 1 + 186 = 187 bytes, so a slot must hold more than 63 bytes.
        EXPECT_EQ(StoredMessages(), std::vector<std::string>{typed.substr(0, 1 + 62 * n)});
    }
}

// Both ways out are tried after the same changes. The Cancel command is sent directly so that its
// return value of 1 can be checked along with its effect.
TEST_F(ConfigModeTest, CancelAndTheCloseBoxStoreNothing) {
    const std::function<void()> endings[] = {
        [] { EXPECT_EQ(ConfigDialogCommand(fake::kDialogWindow, 0, kCancelId), 1); },
        [] { fake::PressCloseBox(); },
    };
    for (const auto& ending : endings) {
        SetUp();
        Store({"kept"});
        // Makes changes worth losing first, a new list item and a moved trackbar. The last step
        // may not run at all, because the dialog has to be over once the ending was played.
        Run({[] {
                 fake::Dialog().editText = "new";
                 fake::ClickButton(IDC_ADD);
                 fake::DragTrackbar(IDC_DENSITY, 50);
             },
             ending, [] { ADD_FAILURE() << "the dialog did not end"; }});
        EXPECT_TRUE(fake::CallsStartingWith("SetValue").empty());
        // Not even opening the key is allowed, which is stricter than finding no value written.
        EXPECT_TRUE(fake::CallsStartingWith("OpenUserKey").empty());
        EXPECT_EQ(StoredMessages(), (std::vector<std::string>{"kept"}));
        EXPECT_EQ(settings.Density, 32);
        // Commands still queued at the end are never carried out.
        EXPECT_TRUE(fake::Dialog().posted.empty());
    }
}

// At opening the stored face is looked up in the sorted font list as a prefix, starting at item 1
// and coming to item 0 last.
TEST_F(ConfigModeTest, FontNameSelectsItsFaceByPrefixFromItemOne) {
    struct Case {
        std::vector<std::string> faces;
        const char* fontName;
        std::int32_t selected;
    };
    // The faces are given as the system lists them, the index is the one after sorting. In the
    // first row "Aardvark" moves to 0 and "Arial" to 1. In the second the exact "Arial" is item 0,
    // so "Arial Black" at 1 is found before it.
    const Case cases[] = {
        {{"Arial Black", "Aardvark", "Arial"}, "Arial", 1},  // the exact face sorts first
        {{"Arial", "Arial Black", "Courier"}, "Arial", 1},   // item 0 is looked at last
        {{"Arial", "Courier New"}, "cour", 1},               // a prefix, ignoring case
        {{"Arial", "Courier New"}, "Times", -1},
        {{}, "Arial", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontName);
        SetUp();
        fake::Dialog().fontFaces = c.faces;
        std::strcpy(settings.FontName, c.fontName);
        Run({});
        EXPECT_EQ(fake::Dialog().lists[IDC_FONT_NAME].Selected(), c.selected);
        // The lookup may select a longer name or nothing, but it must not write that back, or
        // opening the dialog would change the stored font.
        EXPECT_STREQ(settings.FontName, c.fontName);  // changes only when the user picks
    }
}

// A picked face goes into FontName at once, without waiting for OK, since the preview creates its
// font from the settings.
TEST_F(ConfigModeTest, PickingAFaceTakesItAndPreviewsWithIt) {
    settings.AlwaysPreview = 0;
    Run({[] { fake::PickListItem(IDC_FONT_NAME, 0); },
         [] { fake::PickListItem(IDC_FONT_NAME, -1); }});  // no face: FontName stays
    EXPECT_STREQ(settings.FontName, "Arial");
    // One font each for the opening and the two picks. The second pick names no face, yet it still
    // previews, with the face that was kept.
    ASSERT_EQ(fake::TextCanvas().fontsCreated.size(), 3u);
    EXPECT_EQ(fake::TextCanvas().fontsCreated[1].faceName, "Arial");
    EXPECT_EQ(fake::TextCanvas().fontsCreated[2].faceName, "Arial");
}

// The preview takes the size from the trackbar's position and not from the settings, so the new
// size can be seen while FontSize is still 12.
TEST_F(ConfigModeTest, PreviewReadsTheFontSizeTrackbarAndOkStoresIt) {
    settings.AlwaysPreview = 0;
    Run({[] { fake::DragTrackbar(IDC_FONT_SIZE, 30); }, [] { fake::ClickButton(IDC_PREVIEW); },
         [] {
             EXPECT_EQ(settings.FontSize, 12);
             fake::ClickButton(kOkId);
         }});
    // The opening and the Preview button create one font each; the drag creates none with
    // always-preview off.
    ASSERT_EQ(fake::TextCanvas().fontsCreated.size(), 2u);
    // 30 * 96 / 72 is 40. The sign is negative because a negative font height asks for the height
    // of the characters without the internal leading.
    EXPECT_EQ(fake::TextCanvas().fontsCreated[1].height, -40);  // 30 points at 96 dots per inch
    EXPECT_EQ(settings.FontSize, 30);
}

// Always-preview, random and bold are written to the settings on the click, unlike the clock and
// monitor boxes, which wait for OK. In memory they therefore change even before anything is saved.
TEST_F(ConfigModeTest, CheckBoxesChangeTheirFlagsAtOnceAndKeepThePreviewButtonInStep) {
    settings.AlwaysPreview = 0;
    Run({[] {
        EXPECT_TRUE(fake::Dialog().enabled[IDC_PREVIEW]);
        fake::ClickButton(IDC_ALWAYS_PREVIEW);
        EXPECT_EQ(settings.AlwaysPreview, 1);
        // The button is switched in the same command as the flag; with always-preview on it has
        // nothing left to do.
        EXPECT_FALSE(fake::Dialog().enabled[IDC_PREVIEW]);
        fake::ClickButton(IDC_ALWAYS_PREVIEW);
        EXPECT_EQ(settings.AlwaysPreview, 0);
        EXPECT_TRUE(fake::Dialog().enabled[IDC_PREVIEW]);
        fake::ClickButton(IDC_RANDOMIZE);
        fake::ClickButton(IDC_BOLD);
        EXPECT_EQ(settings.Randomize, 1);
        EXPECT_EQ(settings.FontBold, 0);
        // An indeterminate state still gives a 0-or-1 flag.
        fake::Dialog().checks[IDC_RANDOMIZE] = 2;
        // Sent as a bare command, because a click would move the box on from the state just set
        // and the handler would not meet the 2.
        ConfigDialogCommand(fake::kDialogWindow, 0, IDC_RANDOMIZE);
        EXPECT_EQ(settings.Randomize, 1);
    }});
}

// A repaint copies the finished picture again and does not draw the text anew. The frame is made
// narrower than the 73-pixel picture to get a negative offset: (60 - 73) / 2 is -6, and the equal
// heights give 0.
TEST_F(ConfigModeTest, RepaintShowsThePictureCentredOnlyForThePreviewFrame) {
    fake::Dialog().frameSize = {60, 55};
    Run({[] {
        // Taken after the opening preview, which has made a copy of its own, so the checks count
        // what the repaint adds.
        const std::size_t copies = fake::Preview().copies.size();
        fake::RepaintPreviewFrame();
        ASSERT_EQ(fake::Preview().copies.size(), copies + 1);
        EXPECT_EQ(fake::Preview().copies.back().dest, fake::kPreviewFrameContext);
        EXPECT_EQ(fake::Preview().copies.back().x, -6);  // a larger picture is cut off
        EXPECT_EQ(fake::Preview().copies.back().y, 0);
        // For another control the function returns false and copies nothing, which leaves that
        // control to its ordinary painting.
        EXPECT_FALSE(PaintConfigPreview(fake::kDialogWindow, IDC_PREVIEW, fake::kWindowContext));
        EXPECT_EQ(fake::Preview().copies.size(), copies + 1);
    }});
}

}  // namespace
