// Settings given for one run: what they take, and that they stand over the stored settings in
// saver mode only, without ever reaching the store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/entry.h"
#include "config/dialog_logic.h"
#include "config/overrides.h"
#include "config/settings.h"
#include "platform/fake/fake.h"
#include "resources/resource.h"
#include "tests/unit/core_test.h"

namespace {

// Checks settings given for a single run. Values are range-checked as they go into a
// SettingOverrides; once that stands in the global settingOverrides, ApplySettingOverrides lays it
// over settings and messageList. The last test goes through SaverMain instead, with 3 stored and 9
// given, and looks at which one is in use afterwards for each command line. All tests work on
// those globals, so they count on a fresh start from the fixture.
constexpr auto kInstance = static_cast<platform::Module>(0x400000);
constexpr char kKey[] = "Software\\Brixo\\Glyphrain Screen Saver";

class OverridesTest : public CoreTest {};

TEST_F(OverridesTest, TakesValuesInRangeOnly) {
    SettingOverrides given;
    struct Case {
        const NumericSetting& setting;
        std::int32_t value;
        bool taken;
    };
    const Case cases[] = {
        {kGlyphrainSpeedSetting, 1, true},  {kGlyphrainSpeedSetting, 10, true},
        {kGlyphrainSpeedSetting, 0, false}, {kGlyphrainSpeedSetting, 11, false},
        {kDensitySetting, 4, false},        {kMessageSpeedSetting, 500, true},
        {kFontSizeSetting, 31, false},      {kFontBoldSetting, 0, true},
        {kRandomizeSetting, 2, false},
    };
    // The cases build on one another: speed 1 is taken, then 10 replaces it, then 0 and 11 are
    // refused without disturbing the 10.
    for (const Case& c : cases) {
        EXPECT_EQ(OverrideSetting(given, c.setting, c.value), c.taken)
            << c.setting.valueName << " " << c.value;
    }
    settingOverrides = given;
    ApplySettingOverrides();
    EXPECT_EQ(settings.GlyphrainSpeed, 10);  // the last value taken
    EXPECT_EQ(settings.Density, 32);         // nothing taken: the default stays
    EXPECT_EQ(settings.MessageSpeed, 500);
    EXPECT_EQ(settings.FontSize, 12);
    EXPECT_EQ(settings.FontBold, 0);
    EXPECT_EQ(settings.Randomize, 0);
}

TEST_F(OverridesTest, MessagesReplaceTheStoredListWithinItsSlots) {
    messageList.count = 1;
    std::strcpy(messageList.texts[0], "STORED");
    fake::System().codePage = fake::NarrowCodePage::Utf8;
    SettingOverrides given;
    // 62 letters, the two-byte letter and the z make 64 characters in 65 bytes. Only the z has to
    // go, leaving 64 bytes; a cut at 63 bytes would split the letter.
    const std::string longText = std::string(62, 'a') + "\xc3\xa9z";  // e-acute the 63rd character
    EXPECT_TRUE(OverrideMessage(given, ""));                          // adds nothing
    EXPECT_TRUE(OverrideMessage(given, "HI"));
    EXPECT_TRUE(OverrideMessage(given, longText.c_str()));
    // Slots 0 and 1 hold "HI" and the long text, as the empty message used none, so starting at 2
    // fills the list exactly and the next text is refused.
    for (int i = 2; i < kMessageSlots; ++i) {
        EXPECT_TRUE(OverrideMessage(given, "more"));
    }
    EXPECT_FALSE(OverrideMessage(given, "seventeenth"));
    settingOverrides = given;
    ApplySettingOverrides();
    ASSERT_EQ(messageList.count, kMessageSlots);
    EXPECT_STREQ(messageList.texts[0], "HI");
    // 63 characters: the two-byte letter is the last one kept.
    EXPECT_EQ(std::string(messageList.texts[1]), std::string(62, 'a') + "\xc3\xa9");
    EXPECT_STREQ(messageList.texts[15], "more");
}

TEST_F(OverridesTest, NothingGivenLeavesTheLoadedSettings) {
    messageList.count = 1;
    std::strcpy(messageList.texts[0], "STORED");
    // 7 differs from the default of 32, so a fall back to defaults would show.
    settings.Density = 7;
    ApplySettingOverrides();
    EXPECT_EQ(settings.Density, 7);
    ASSERT_EQ(messageList.count, 1);
    EXPECT_STREQ(messageList.texts[0], "STORED");
}

// The saver runs with them; the dialog shows and saves the stored settings.
TEST_F(OverridesTest, StandOverTheStoredSettingsInSaverModeOnly) {
    for (const char* commandLine : {"/s", "/c"}) {
        // Each pass needs fresh globals and an empty store, or the first pass would leak into the
        // second.
        SetUp();
        fake::StoreValue(kKey, "GlyphrainSpeed", platform::kValueDword, fake::NumberBytes(3));
        ASSERT_TRUE(OverrideSetting(settingOverrides, kGlyphrainSpeedSetting, 9));
        ASSERT_TRUE(OverrideMessage(settingOverrides, "HI"));
        // Pressing OK makes the dialog save, which is the moment an override could reach the
        // store.
        fake::Dialog().script.push_back([] { fake::ClickButton(kOkId); });
        EXPECT_EQ(SaverMain(kInstance, commandLine), 0);
        const bool saver = commandLine[1] == 's';
        EXPECT_EQ(settings.GlyphrainSpeed, saver ? 9 : 3) << commandLine;
        EXPECT_EQ(messageList.count, saver ? 1 : 0) << commandLine;
        if (!saver) {
            EXPECT_EQ(fake::Dialog().trackbars[IDC_RAIN_SPEED].position, 3);
            EXPECT_EQ(fake::Registry().keys[kKey]["GlyphrainSpeed"].data, fake::NumberBytes(3));
            // A lone zero byte is how an empty list is saved, so "HI" was not written.
            EXPECT_EQ(fake::Registry().keys[kKey]["Messages"].data, std::vector<std::uint8_t>{0});
        }
    }
}

}  // namespace
