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

constexpr platform::PackedColour kInk = 0x0080FF80;

class ConfigModeTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        FixCellGrid();  // the fake's 1024 x 768 screen: 73 x 55 cells
        // Whatever text is drawn, the canvas shows this ink at the top left.
        fake::TextCanvas().inkPicture = {"##", "##"};
    }

    void Store(const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            std::strcpy(messageList.texts[messageList.count++], text.c_str());
        }
    }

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

    static std::vector<std::string> StoredMessages() {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < messageList.count; ++i) {
            out.emplace_back(messageList.texts[i]);
        }
        return out;
    }
};

TEST_F(ConfigModeTest, RunsInitializationPreviewAndEndInOrder) {
    Store({"zeta", "HELLO", "beta"});
    settings.AlwaysPreview = 0;
    settings.Randomize = 1;
    settings.FontBold = 0;
    settings.GlyphrainSpeed = 3;
    settings.Density = 45;
    settings.MessageSpeed = 300;
    settings.FontSize = 20;
    Run({});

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
        if (std::any_of(wanted.begin(), wanted.end(),
                        [&](const std::string& w) { return call.rfind(w, 0) == 0; })) {
            // The text canvas's context by name only: its handle is the fake's to choose.
            calls.push_back(call.rfind("DeleteMemoryContext", 0) == 0 ? "DeleteMemoryContext"
                                                                      : call);
        }
    }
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

    EXPECT_EQ(Items(IDC_MESSAGE_COMBO), (std::vector<std::string>{"beta", "HELLO", "zeta"}));
    EXPECT_EQ(fake::Dialog().editText, "beta");
    EXPECT_STREQ(messageCanvas.text, "beta");
    EXPECT_EQ(fake::SurfacePixel(fake::kPreviewSurfaceContext, 0, 0), kInk);
    EXPECT_EQ(fake::SurfacePixel(fake::kPreviewSurfaceContext, 2, 0), 0u);
    EXPECT_EQ(cellGrid.visibleColumns, 73);
    EXPECT_EQ(cellGrid.visibleRows, 55);
    EXPECT_EQ(fake::Dialog().framesHeld, 0);
    EXPECT_TRUE(platform::IsNone(textCanvas.memoryContext));
    EXPECT_EQ(Items(IDC_FONT_NAME)[3], "MS Sans Serif");
}

TEST_F(ConfigModeTest, EmptyListOpensWithAnEmptyFieldAndPreviewsIt) {
    Run({});
    EXPECT_TRUE(Items(IDC_MESSAGE_COMBO).empty());
    EXPECT_EQ(fake::Dialog().editText, "");
    EXPECT_EQ(fake::Dialog().lists[IDC_MESSAGE_COMBO].Selected(), -1);
    ASSERT_EQ(fake::TextCanvas().textsDrawn.size(), 1u);
    EXPECT_EQ(fake::TextCanvas().textsDrawn[0], "");
    EXPECT_EQ(fake::Dialog().enabled[IDC_PREVIEW], false);  // always-preview is on by default
}

TEST_F(ConfigModeTest, PreviewsFollowAlwaysPreview) {
    struct Trigger {
        const char* name;
        std::function<void()> act;
        bool onlyWithAlwaysPreview;
    };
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
        SetUp();
        Store({"HELLO"});
        settings.AlwaysPreview = always;
        std::size_t before = 0;
        Run({[&] { before = Previews(); }, [] { fake::PickListItem(IDC_MESSAGE_COMBO, 0); },
             [] { fake::PickListItem(IDC_FONT_NAME, 0); }, [] { fake::ClickButton(IDC_PREVIEW); },
             [&] { EXPECT_EQ(Previews() - before, 3u) << "always " << always; }});
    }
}

TEST_F(ConfigModeTest, AddPutsTheFieldIntoTheSortedListAndClearDeletesTheSelection) {
    Store({"beta"});
    settings.AlwaysPreview = 0;
    Run({
        [] {
            fake::Dialog().editText = "Alpha";
            fake::ClickButton(IDC_ADD);
        },
        [] {
            EXPECT_EQ(Items(IDC_MESSAGE_COMBO), (std::vector<std::string>{"Alpha", "beta"}));
            EXPECT_EQ(fake::Dialog().editText, "Alpha");  // the field keeps its text
            EXPECT_STREQ(messageCanvas.text, "Alpha");    // and Add previews it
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
    EXPECT_EQ(StoredMessages(), (std::vector<std::string>{"Alpha"}));
}

TEST_F(ConfigModeTest, OkStoresTheFirstSixteenSortedTextsAndThePositionsThenSaves) {
    Steps steps;
    for (std::int32_t i = 16; i >= 0; --i) {  // added in reverse, listed in order
        steps.push_back([i] {
            fake::Dialog().editText = "M" + std::to_string(10 + i);
            fake::ClickButton(IDC_ADD);
        });
    }
    steps.push_back([] {
        fake::Dialog().editText = std::string(255, 'x');  // beyond a slot, sorts last
        fake::ClickButton(IDC_ADD);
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
    const auto saved = std::find(log.begin(), log.end(), "SetValue(FontSize,4,4)");
    const auto ended = std::find(log.begin(), log.end(), "EndConfigDialog()");
    ASSERT_NE(saved, log.end());
    EXPECT_LT(saved, ended);
}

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
        EXPECT_EQ(StoredMessages(), std::vector<std::string>{typed.substr(0, 1 + 62 * n)});
    }
}

TEST_F(ConfigModeTest, CancelAndTheCloseBoxStoreNothing) {
    const std::function<void()> endings[] = {
        [] { EXPECT_EQ(ConfigDialogCommand(fake::kDialogWindow, 0, kCancelId), 1); },
        [] { fake::PressCloseBox(); },
    };
    for (const auto& ending : endings) {
        SetUp();
        Store({"kept"});
        Run({[] {
                 fake::Dialog().editText = "new";
                 fake::ClickButton(IDC_ADD);
                 fake::DragTrackbar(IDC_DENSITY, 50);
             },
             ending, [] { ADD_FAILURE() << "the dialog did not end"; }});
        EXPECT_TRUE(fake::CallsStartingWith("SetValue").empty());
        EXPECT_TRUE(fake::CallsStartingWith("OpenUserKey").empty());
        EXPECT_EQ(StoredMessages(), (std::vector<std::string>{"kept"}));
        EXPECT_EQ(settings.Density, 32);
        // Commands still queued at the end are never carried out.
        EXPECT_TRUE(fake::Dialog().posted.empty());
    }
}

TEST_F(ConfigModeTest, FontNameSelectsItsFaceByPrefixFromItemOne) {
    struct Case {
        std::vector<std::string> faces;
        const char* fontName;
        std::int32_t selected;
    };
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
        EXPECT_STREQ(settings.FontName, c.fontName);  // changes only when the user picks
    }
}

TEST_F(ConfigModeTest, PickingAFaceTakesItAndPreviewsWithIt) {
    settings.AlwaysPreview = 0;
    Run({[] { fake::PickListItem(IDC_FONT_NAME, 0); },
         [] { fake::PickListItem(IDC_FONT_NAME, -1); }});  // no face: FontName stays
    EXPECT_STREQ(settings.FontName, "Arial");
    ASSERT_EQ(fake::TextCanvas().fontsCreated.size(), 3u);
    EXPECT_EQ(fake::TextCanvas().fontsCreated[1].faceName, "Arial");
    EXPECT_EQ(fake::TextCanvas().fontsCreated[2].faceName, "Arial");
}

TEST_F(ConfigModeTest, PreviewReadsTheFontSizeTrackbarAndOkStoresIt) {
    settings.AlwaysPreview = 0;
    Run({[] { fake::DragTrackbar(IDC_FONT_SIZE, 30); }, [] { fake::ClickButton(IDC_PREVIEW); },
         [] {
             EXPECT_EQ(settings.FontSize, 12);
             fake::ClickButton(kOkId);
         }});
    ASSERT_EQ(fake::TextCanvas().fontsCreated.size(), 2u);
    EXPECT_EQ(fake::TextCanvas().fontsCreated[1].height, -40);  // 30 points at 96 dots per inch
    EXPECT_EQ(settings.FontSize, 30);
}

TEST_F(ConfigModeTest, CheckBoxesChangeTheirFlagsAtOnceAndKeepThePreviewButtonInStep) {
    settings.AlwaysPreview = 0;
    Run({[] {
        EXPECT_TRUE(fake::Dialog().enabled[IDC_PREVIEW]);
        fake::ClickButton(IDC_ALWAYS_PREVIEW);
        EXPECT_EQ(settings.AlwaysPreview, 1);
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
        ConfigDialogCommand(fake::kDialogWindow, 0, IDC_RANDOMIZE);
        EXPECT_EQ(settings.Randomize, 1);
    }});
}

TEST_F(ConfigModeTest, RepaintShowsThePictureCentredOnlyForThePreviewFrame) {
    fake::Dialog().frameSize = {60, 55};
    Run({[] {
        const std::size_t copies = fake::Preview().copies.size();
        fake::RepaintPreviewFrame();
        ASSERT_EQ(fake::Preview().copies.size(), copies + 1);
        EXPECT_EQ(fake::Preview().copies.back().dest, fake::kPreviewFrameContext);
        EXPECT_EQ(fake::Preview().copies.back().x, -6);  // a larger picture is cut off
        EXPECT_EQ(fake::Preview().copies.back().y, 0);
        EXPECT_FALSE(PaintConfigPreview(fake::kDialogWindow, IDC_PREVIEW, fake::kWindowContext));
        EXPECT_EQ(fake::Preview().copies.size(), copies + 1);
    }});
}

}  // namespace
