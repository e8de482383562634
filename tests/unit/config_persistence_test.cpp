// Settings persistence against the fake registry: what each stored value loads as, the order of
// the registry calls, and the exact bytes a save writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config/persistence.h"
#include "config/settings.h"
#include "platform/fake/fake.h"
#include "tests/unit/core_test.h"

namespace {

// Checks loading and saving of the settings through the fake registry. Most tests put raw bytes
// under kKey, call LoadSettings and compare the globals settings and messageList with what those
// bytes should give; the save tests fill the globals, call SaveSettings and compare the stored
// bytes and the call log. Tables run many cases in one test, so each pass first resets the fake
// and then the settings, because both outlive a pass. The last test turns to the fake itself,
// since the others rest on its answers about sizes, types and missing values.
constexpr char kKey[] = "Software\\Brixo\\Glyphrain Screen Saver";

using Bytes = std::vector<std::uint8_t>;

// Adds no terminator, unlike fake::TextBytes, so a case decides itself which NULs are there. Texts
// with inner NULs must come as a std::string built with an explicit length, or they would end at
// the first NUL.
Bytes Raw(const std::string& s) { return Bytes(s.begin(), s.end()); }

void Store(const char* name, std::uint32_t type, const Bytes& data) {
    fake::StoreValue(kKey, name, type, data);
}

void StoreNumber(const char* name, std::int32_t v) {
    Store(name, platform::kValueDword, fake::NumberBytes(v));
}

// at() throws for a missing key or value, so a value that was never saved fails the test instead
// of being created empty by the lookup. The reference points into the fake registry and must not
// be kept across a reset.
const fake::RegistryValue& Stored(const char* name) {
    return fake::Registry().keys.at(kKey).at(name);
}

// Takes the first count slots only, each up to its NUL, so leftovers in later slots do not count.
// Empty texts within the count are kept.
std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < messageList.count; ++i) {
        out.emplace_back(messageList.texts[i]);
    }
    return out;
}

class PersistenceTest : public CoreTest {};

TEST_F(PersistenceTest, LoadWithoutKeyCreatesItEmptyAndKeepsDefaults) {
    LoadSettings();
    // Opening the key is enough to create it, even for reading, but the load must write no
    // defaults into it.
    ASSERT_EQ(fake::Registry().keys.count(kKey), 1u);
    EXPECT_TRUE(fake::Registry().keys.at(kKey).empty());
    // The parent key is created along with it.
    EXPECT_EQ(fake::Registry().keys.count("Software\\Brixo"), 1u);
    EXPECT_EQ(settings.MessageSpeed, 150);
    EXPECT_EQ(settings.GlyphrainSpeed, 5);
    EXPECT_EQ(settings.Density, 32);
    EXPECT_EQ(settings.FontSize, 12);
    EXPECT_EQ(settings.FontBold, 1);
    EXPECT_EQ(settings.AlwaysPreview, 1);
    EXPECT_EQ(settings.Randomize, 0);
    EXPECT_STREQ(settings.FontName, "MS Sans Serif");
    EXPECT_EQ(messageList.count, 0);
    EXPECT_EQ(fake::Registry().openKeys, 0);
}

TEST_F(PersistenceTest, LoadCallsInOrderOfferingFourBytesToEveryNumber) {
    // An 8-byte value is refused with "more data"; the reads after it are offered 4 bytes again.
    Store("MessageSpeed", platform::kValueDword, {1, 0, 0, 0, 0, 0, 0, 0});
    StoreNumber("GlyphrainSpeed", 7);
    LoadSettings();
    // The size is both input and output of a query. The refused first read reports 8, so without
    // setting it back to 4 before each read the next number would be offered 8 bytes.
    EXPECT_EQ(fake::CallLog(),
              (std::vector<std::string>{
                  "OpenUserKey(Software\\Brixo\\Glyphrain Screen Saver,read)",
                  "QueryValue(MessageSpeed,4)", "QueryValue(GlyphrainSpeed,4)",
                  "QueryValue(Density,4)", "QueryValue(FontSize,4)", "QueryValue(FontBold,4)",
                  "QueryValue(Preview,4)", "QueryValue(Randomize,4)", "QueryValue(EveryMonitor,4)",
                  "QueryValue(GlyphSize,4)", "QueryValue(RainColor,4)", "QueryValue(ShowClock,4)",
                  "QueryValue(FontName,4096)", "QueryValue(Messages,4096)", "CloseKey()"}));
    EXPECT_EQ(settings.MessageSpeed, 150);
    // The refusal of the value before it does not stop this one from being read.
    EXPECT_EQ(settings.GlyphrainSpeed, 7);
}

TEST_F(PersistenceTest, NumericValuesTable) {
    struct Case {
        const char* name;
        Bytes data;
        // A pointer to member lets one loop check whichever field the case names.
        std::int32_t Settings::*field;
        std::int32_t expected;
    };
    // Tells the two kinds of setting apart: as -1 it is outside every range and gives the default,
    // while for an on/off setting it is simply not zero and loads as 1.
    const Bytes minusOne{0xFF, 0xFF, 0xFF, 0xFF};
    // Ranges are tried at both ends and one step beyond, as 50 and 500 against 49 and 501 for
    // MessageSpeed. Short data is read low byte first: 2C 01 is 0x012C, or 300, and FF FF is
    // 65535, too large for GlyphrainSpeed, which stays 5. The three bytes 00 00 01 make 65536, not
    // zero, so Randomize becomes 1; looking at the first byte alone would give 0.
    const Case cases[] = {
        {"MessageSpeed", fake::NumberBytes(50), &Settings::MessageSpeed, 50},
        {"MessageSpeed", fake::NumberBytes(500), &Settings::MessageSpeed, 500},
        {"MessageSpeed", fake::NumberBytes(49), &Settings::MessageSpeed, 150},
        {"MessageSpeed", fake::NumberBytes(501), &Settings::MessageSpeed, 150},
        {"MessageSpeed", minusOne, &Settings::MessageSpeed, 150},
        {"GlyphrainSpeed", fake::NumberBytes(1), &Settings::GlyphrainSpeed, 1},
        {"GlyphrainSpeed", fake::NumberBytes(10), &Settings::GlyphrainSpeed, 10},
        {"GlyphrainSpeed", fake::NumberBytes(0), &Settings::GlyphrainSpeed, 5},
        {"GlyphrainSpeed", fake::NumberBytes(11), &Settings::GlyphrainSpeed, 5},
        {"GlyphrainSpeed", minusOne, &Settings::GlyphrainSpeed, 5},
        {"Density", fake::NumberBytes(5), &Settings::Density, 5},
        {"Density", fake::NumberBytes(50), &Settings::Density, 50},
        {"Density", fake::NumberBytes(4), &Settings::Density, 32},
        {"Density", fake::NumberBytes(51), &Settings::Density, 32},
        {"FontSize", fake::NumberBytes(8), &Settings::FontSize, 8},
        {"FontSize", fake::NumberBytes(30), &Settings::FontSize, 30},
        {"FontSize", fake::NumberBytes(7), &Settings::FontSize, 12},
        {"FontSize", fake::NumberBytes(31), &Settings::FontSize, 12},
        {"FontSize", fake::NumberBytes(-2147483647 - 1), &Settings::FontSize, 12},
        {"FontBold", fake::NumberBytes(2), &Settings::FontBold, 1},
        {"FontBold", fake::NumberBytes(0), &Settings::FontBold, 0},
        {"FontBold", minusOne, &Settings::FontBold, 1},
        {"RainColor", fake::NumberBytes(0x00FFFFFF), &Settings::RainColor, 0x00FFFFFF},
        {"RainColor", fake::NumberBytes(0x000000FF), &Settings::RainColor, 0x000000FF},
        {"RainColor", fake::NumberBytes(0x01000000), &Settings::RainColor, 0x0000FF00},
        {"RainColor", minusOne, &Settings::RainColor, 0x0000FF00},
        {"ShowClock", fake::NumberBytes(7), &Settings::ShowClock, 1},
        {"Preview", fake::NumberBytes(0), &Settings::AlwaysPreview, 0},
        {"Preview", fake::NumberBytes(256), &Settings::AlwaysPreview, 1},
        {"Randomize", minusOne, &Settings::Randomize, 1},
        {"Randomize", fake::NumberBytes(0), &Settings::Randomize, 0},
        // Automatic (0) or a scale in halves from 2 to 8; anything else is automatic.
        {"GlyphSize", fake::NumberBytes(0), &Settings::GlyphSize, 0},
        {"GlyphSize", fake::NumberBytes(2), &Settings::GlyphSize, 2},
        {"GlyphSize", fake::NumberBytes(3), &Settings::GlyphSize, 3},
        {"GlyphSize", fake::NumberBytes(8), &Settings::GlyphSize, 8},
        {"GlyphSize", fake::NumberBytes(1), &Settings::GlyphSize, 0},
        {"GlyphSize", fake::NumberBytes(9), &Settings::GlyphSize, 0},
        {"GlyphSize", minusOne, &Settings::GlyphSize, 0},
        // 8 bytes do not fit the 4 offered: the field keeps its value.
        {"Density", {20, 0, 0, 0, 0, 0, 0, 0}, &Settings::Density, 32},
        {"Randomize", {1, 0, 0, 0, 0, 0, 0, 0}, &Settings::Randomize, 0},
        // Shorter data is an unsigned number of its width; no data is no number.
        {"MessageSpeed", {0x2C, 0x01}, &Settings::MessageSpeed, 300},
        {"Density", {0x14}, &Settings::Density, 20},
        {"GlyphrainSpeed", {0xFF, 0xFF}, &Settings::GlyphrainSpeed, 5},
        {"Randomize", {0x00, 0x00, 0x01}, &Settings::Randomize, 1},
        {"FontBold", {}, &Settings::FontBold, 1},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty store and default settings, as the expected value is
        // often the default and would be hidden by the case before.
        fake::Reset();
        ResetSettings();
        Store(c.name, platform::kValueDword, c.data);
        LoadSettings();
        EXPECT_EQ(settings.*c.field, c.expected) << c.name << " with " << c.data.size() << " bytes";
    }
}

// A number is taken only from a DWORD value and a text only from a text value; a value of any
// other type counts as missing, whatever its bytes would read as.
TEST_F(PersistenceTest, AValueOfTheWrongTypeCountsAsMissing) {
    struct Case {
        const char* name;
        std::uint32_t type;
        Bytes data;
    };
    // These three types have no constant in the platform header used here; the numbers are those
    // of the Windows registry.
    constexpr std::uint32_t kNone = 0;
    constexpr std::uint32_t kBigEndianDword = 5;
    constexpr std::uint32_t kQword = 11;
    // Most of these bytes would give an acceptable value if the type were ignored: 20 is within
    // Density's range, 100 within MessageSpeed's, and "Aria" would pass for a face name. The
    // default surviving therefore shows that the type was looked at.
    const Case cases[] = {
        {"FontBold", platform::kValueString, fake::TextBytes("0")},
        {"Randomize", platform::kValueMultiString, Raw(std::string("1\0\0", 3))},
        {"Density", platform::kValueString, {20, 0, 0, 0}},
        {"Density", platform::kValueBinary, {20, 0, 0, 0}},
        {"Density", kBigEndianDword, {0, 0, 0, 20}},
        {"MessageSpeed", kQword, {100, 0, 0, 0}},
        {"GlyphSize", kNone, {4, 0, 0, 0}},
        {"Messages", platform::kValueDword, fake::NumberBytes(0x41424344)},  // "DCBA"
        {"Messages", platform::kValueBinary, fake::TextBytes("binary")},
        {"Messages", platform::kValueBinary, Raw(std::string(5000, 'x'))},  // read twice
        {"FontName", platform::kValueDword, Raw("Aria")},
        {"FontName", kNone, fake::TextBytes("Arial")},
    };
    for (const Case& c : cases) {
        fake::Reset();
        ResetSettings();
        // The text "0" is the bytes 30 00, which as a number is 48 and would turn FontBold on.
        // With the default of 1 that mistake could not be seen.
        settings.FontBold = 0;  // so that a text "0" taken for a number shows
        Store(c.name, c.type, c.data);
        LoadSettings();
        // All numbers are checked, not just the stored one, so a value landing in another field is
        // caught too. FontBold is expected to keep the 0 set above, as a missing value leaves the
        // field alone and does not bring back the default.
        for (const NumericSetting* setting : kNumericSettings) {
            EXPECT_EQ(settings.*setting->field,
                      setting == &kFontBoldSetting ? 0 : setting->defaultValue)
                << setting->valueName << " from " << c.name << " of type " << c.type;
        }
        EXPECT_STREQ(settings.FontName, kDefaultFontName) << c.name << " of type " << c.type;
        EXPECT_EQ(messageList.count, 0) << c.name << " of type " << c.type;
    }
}

// Every text type holds text: one text, one to be expanded (taken as written), or several.
TEST_F(PersistenceTest, TextsAreTakenFromEveryTextType) {
    Store("FontName", platform::kValueExpandString, fake::TextBytes("Arial"));
    Store("Messages", platform::kValueString, fake::TextBytes("one message"));
    LoadSettings();
    EXPECT_STREQ(settings.FontName, "Arial");
    EXPECT_EQ(Messages(), std::vector<std::string>{"one message"});
    fake::Reset();
    ResetSettings();
    // 14 bytes: "Tahoma" and its NUL, "Arial" and its NUL, and the NUL ending the list. A face
    // name is one text, so the first is taken.
    Store("FontName", platform::kValueMultiString, Raw(std::string("Tahoma\0Arial\0\0", 14)));
    Store("Messages", platform::kValueExpandString, fake::TextBytes("%PATH%"));
    LoadSettings();
    EXPECT_STREQ(settings.FontName, "Tahoma");
    EXPECT_EQ(Messages(), std::vector<std::string>{"%PATH%"});
}

TEST_F(PersistenceTest, FontNameTable) {
    struct Case {
        Bytes data;
        std::string expected;
        // Cases that name no code page run with the double-byte one.
        fake::NarrowCodePage codePage = fake::NarrowCodePage::DoubleByte;
    };
    std::string cyrillic31;  // 31 two-byte characters: 62 bytes, a whole face name
    // Each pass adds one character of two bytes. A limit counted in bytes would keep only 15 of
    // them.
    for (int i = 0; i < 31; ++i) {
        cyrillic31 += "\xD0\x96";
    }
    // The long texts surround the first read's 4096 bytes: 4096 letters without a NUL just fit,
    // while 4096 with one are 4097 bytes and need the second read. In the double-byte case 30
    // letters are followed by two pairs; the first pair is the 31st character and stays, so 32
    // bytes are kept, and the second is dropped.
    const Case cases[] = {
        {fake::TextBytes("Courier New"), "Courier New"},
        {Raw("Courier"), "Courier"},  // no NUL: the whole data
        {Raw(std::string("Arial\0Bold", 10)), "Arial"},
        {fake::TextBytes(""), ""},
        {fake::TextBytes(std::string(31, 'f')), std::string(31, 'f')},
        {fake::TextBytes(std::string(40, 'g')), std::string(31, 'g')},  // cut to a face name's size
        {Raw(std::string(4096, 'h')), std::string(31, 'h')},
        {fake::TextBytes(std::string(4096, 'i')), std::string(31, 'i')},  // read a second time
        {fake::TextBytes(std::string(65535, 'j')), std::string(31, 'j')},
        {fake::TextBytes(std::string(300000, 'k')), std::string(31, 'k')},  // any size is read
        // A double-byte character across the cut goes whole.
        {fake::TextBytes(std::string(30, 'm') + "\x82\xA0\x82\xA0"),
         std::string(30, 'm') + "\x82\xA0"},
        // 31 characters of UTF-8, whatever their bytes.
        {fake::TextBytes(cyrillic31), cyrillic31, fake::NarrowCodePage::Utf8},
        {fake::TextBytes(cyrillic31 + "\xD0\x96z"), cyrillic31, fake::NarrowCodePage::Utf8},
    };
    for (const Case& c : cases) {
        fake::Reset();
        // Must be set before the load, since the code page decides where a character ends and so
        // where the name is cut.
        fake::System().codePage = c.codePage;
        ResetSettings();
        Store("FontName", platform::kValueString, c.data);
        LoadSettings();
        EXPECT_EQ(std::string(settings.FontName), c.expected) << c.data.size() << " bytes";
    }
}

TEST_F(PersistenceTest, MessagesWalkTable) {
    struct Case {
        const char* what;
        Bytes data;
        std::vector<std::string> expected;
    };
    std::string twenty;
    std::vector<std::string> sixteen;
    for (int i = 0; i < 20; ++i) {
        const std::string text = "text " + std::to_string(i);
        // Every entry brings its own NUL; the one that ends the list is added where the case is
        // built.
        twenty += text + '\0';
        // Only 16 slots exist, so the load is expected to keep the first sixteen and drop the
        // other four.
        if (i < 16) {
            sixteen.push_back(text);
        }
    }
    const std::string long70(70, 'x');
    // Twenty entries of 300 bytes: 6 KiB, as a list kept by hand may be.
    std::string longList;
    std::vector<std::string> longListFirst16;
    for (int i = 0; i < 20; ++i) {
        // The number in front makes the entries distinct. Cut to 63 characters, entry 0 is "0" and
        // 62 letters, entry 10 is "10" and 61. All twenty with their NULs and the final one come
        // to 6051 bytes, more than the 4096 of the first read.
        const std::string entry = std::to_string(i) + std::string(300, 'L');
        longList += entry + '\0';
        if (i < 16) {
            longListFirst16.push_back(entry.substr(0, 63));
        }
    }
    longList += '\0';
    // Lengths are given explicitly because the NULs inside are the point of the cases. The 0x80 is
    // kept in a literal of its own, since a following A would be read as a further hex digit of
    // the escape. A missing final NUL, or an entry ended by the end of the data, must not lose the
    // last text: "A", NUL, "BC" gives both.
    const Case cases[] = {
        {"two", Raw(std::string("A\0B\0\0", 5)), {"A", "B"}},
        {"empty entry ends the list", Raw(std::string("A\0B\0\0C\0\0", 8)), {"A", "B"}},
        // Entries beginning with any byte are taken: accented letters, lead bytes, UTF-8.
        {"leading byte 0x80 or more",
         Raw(std::string("A\0\xC9t\xE9\0C\0\0", 10)),
         {"A", "\xC9t\xE9", "C"}},
        {"leading 0x80",
         Raw("\x80" + std::string("A\0B\0\0", 5)),
         {"\x80"
          "A",
          "B"}},
        {"leading UTF-8",
         Raw(std::string("\xE4\xBD\xA0\xE5\xA5\xBD\0Z\0\0", 10)),
         {"\xE4\xBD\xA0\xE5\xA5\xBD", "Z"}},
        {"0x80 later in an entry", Raw(std::string("caf\xE9\0\0", 6)), {"caf\xE9"}},
        {"twenty entries", Raw(twenty + '\0'), sixteen},
        {"single text", fake::TextBytes("hello"), {"hello"}},
        {"no final NUL", Raw(std::string("A\0B\0", 4)), {"A", "B"}},
        {"cut off entry kept", Raw(std::string("A\0BC", 4)), {"A", "BC"}},
        {"overlong entry shortened",
         Raw(long70 + std::string("\0B\0\0", 4)),
         {std::string(63, 'x'), "B"}},
        {"exactly 63", Raw(std::string(63, 'y') + std::string("\0\0", 2)), {std::string(63, 'y')}},
        {"single NUL", Bytes{0}, {}},
        {"no bytes", Bytes{}, {}},
        {"over 4 KiB, read a second time", Raw(longList), longListFirst16},
        {"64 KiB", Raw("A" + std::string(65535, '\0')), {"A"}},
        {"over 64 KiB", Raw("A" + std::string(65536, '\0')), {"A"}},
        {"sixteen, then 150 KiB of further texts", Raw(twenty + std::string(150000, 'F') + '\0'),
         sixteen},
    };
    for (const Case& c : cases) {
        fake::Reset();
        ResetSettings();
        Store("Messages", platform::kValueMultiString, c.data);
        LoadSettings();
        EXPECT_EQ(Messages(), c.expected) << c.what;
        // For a text of 63 bytes this is its terminator. For a shorter one it shows that nothing
        // was written behind the text up to there.
        for (std::int32_t i = 0; i < messageList.count; ++i) {
            EXPECT_EQ(messageList.texts[i][63], '\0') << c.what;
        }
    }
}

TEST_F(PersistenceTest, OverlongEntriesAreCutOnAWholeCharacter) {
    struct Case {
        const char* what;
        fake::NarrowCodePage codePage;
        std::string entry;
        std::string expected;
    };
    // A slot keeps 63 characters, whatever their width: "A" and 70 three-byte characters keep
    // "A" and 62 of them; 70 four-byte ones keep 63, 252 bytes.
    std::string cjk = "A";
    std::string emoji;
    for (int i = 0; i < 70; ++i) {
        cjk += "\xE4\xBD\xA0";
        emoji += "\xF0\x9F\x98\x80";
    }
    // The pairs case traced: "ab" is two characters and the 130 bytes are 65 pairs, so 61 pairs,
    // or 122 bytes, fill the remaining places. An incomplete sequence counts byte by byte: after
    // 62 letters, E4 is the 63rd character and BD is dropped. The same bytes 82 A0 are one
    // character in the double-byte code page and two in the single-byte one, which therefore keeps
    // only 82.
    const Case cases[] = {
        {"UTF-8", fake::NarrowCodePage::Utf8, cjk, cjk.substr(0, 1 + 62 * 3)},
        {"UTF-8 of four bytes", fake::NarrowCodePage::Utf8, emoji, emoji.substr(0, 63 * 4)},
        {"exactly 63 characters", fake::NarrowCodePage::Utf8, cjk.substr(1, 63 * 3),
         cjk.substr(1, 63 * 3)},
        {"a sequence cut off by the entry's end is a character a byte", fake::NarrowCodePage::Utf8,
         std::string(62, 'a') + "\xE4\xBD", std::string(62, 'a') + "\xE4"},
        {"stray bytes are characters", fake::NarrowCodePage::Utf8, std::string(70, '\xE9'),
         std::string(63, '\xE9')},
        {"double-byte character as the 63rd", fake::NarrowCodePage::DoubleByte,
         std::string(62, 'a') + "\x82\xA0" + "b", std::string(62, 'a') + "\x82\xA0"},
        {"pairs up to 63 characters", fake::NarrowCodePage::DoubleByte,
         "ab" + std::string(130, '\x82'), "ab" + std::string(122, '\x82')},
        {"single-byte code page", fake::NarrowCodePage::SingleByte,
         std::string(62, 'a') + "\x82\xA0" + "b", std::string(62, 'a') + "\x82"},
    };
    for (const Case& c : cases) {
        fake::Reset();
        fake::System().codePage = c.codePage;
        ResetSettings();
        // The "B" behind the long entry shows that the walk goes on after the entry's own NUL, not
        // at the cut, where the rest of the entry would turn up as a message.
        Store("Messages", platform::kValueMultiString, Raw(c.entry + std::string("\0B\0\0", 4)));
        LoadSettings();
        EXPECT_EQ(Messages(), (std::vector<std::string>{c.expected, "B"})) << c.what;
    }
}

TEST_F(PersistenceTest, LargeTextValuesAreReadASecondTimeWhole) {
    // 5000 letters and two NULs are 5002 bytes. The first query is refused with that size, and the
    // second offers exactly as much.
    Store("Messages", platform::kValueMultiString, Raw(std::string(5000, 'M') + '\0' + '\0'));
    LoadSettings();
    EXPECT_EQ(fake::CallsStartingWith("QueryValue(Messages"),
              (std::vector<std::string>{"QueryValue(Messages,4096)", "QueryValue(Messages,5002)"}));
    EXPECT_EQ(Messages(), std::vector<std::string>{std::string(63, 'M')});
}

// Statuses the registry fails with: access denied, not found, invalid handle, invalid
// function, more data, invalid data, a key marked for deletion, a privilege not held.
constexpr std::int32_t kFailureStatuses[] = {5, 2, 6, 1, 234, 13, 1018, 1314};

TEST_F(PersistenceTest, UnreadableKeyOrValueKeepsFields) {
    for (const std::int32_t status : kFailureStatuses) {
        // The call log and the scripted failures must start afresh for each status, or the counts
        // below would add up over the passes.
        SetUp();
        fake::Registry().openStatus = status;
        // 20 is a valid density, so a load that went on after the failed open would show it in
        // place of 32.
        StoreNumber("Density", 20);
        LoadSettings();
        EXPECT_EQ(settings.Density, 32) << status;
        EXPECT_EQ(fake::CallsStartingWith("QueryValue").size(), 0u) << status;
        EXPECT_EQ(fake::CallsStartingWith("CloseKey").size(), 0u) << status;  // none opened

        SetUp();
        StoreNumber("Density", 20);
        StoreNumber("FontSize", 20);
        Store("FontName", platform::kValueString, fake::TextBytes("Arial"));
        Store("Messages", platform::kValueMultiString, Raw(std::string("A\0B\0\0", 5)));
        // One value of each kind fails: a number, a single text and a list. FontSize is read
        // between Density and FontName, so its 20 shows that a failed read does not end the load.
        // The status for "more data" is among them, and the fields must be kept then as well.
        for (const char* name : {"Density", "FontName", "Messages"}) {
            fake::Registry().queryFailures[name] = status;
        }
        LoadSettings();
        EXPECT_EQ(settings.Density, 32) << status;
        EXPECT_EQ(settings.FontSize, 20) << status << ": the other reads go on";
        EXPECT_STREQ(settings.FontName, "MS Sans Serif") << status;
        EXPECT_EQ(messageList.count, 0) << status;
        // The key was opened this time, so it has to be closed even though reads failed.
        EXPECT_EQ(fake::Registry().openKeys, 0) << status;
    }
}

TEST_F(PersistenceTest, SuccessReportsTheSizeOfWhatItRead) {
    // A query that succeeds always reports the size of its data, as the real registry does, so
    // no text is taken from bytes the query did not write.
    Store("FontName", platform::kValueString, fake::TextBytes("Arial"));
    Store("Messages", platform::kValueMultiString, Raw(std::string("ONE\0\0", 5)));
    // A scripted status of success must not make the fake skip filling in the data and its size.
    fake::Registry().queryFailures["FontName"] = platform::kRegistrySuccess;
    fake::Registry().queryFailures["Messages"] = platform::kRegistrySuccess;
    LoadSettings();
    EXPECT_STREQ(settings.FontName, "Arial");
    EXPECT_EQ(Messages(), std::vector<std::string>{"ONE"});
}

TEST_F(PersistenceTest, SaveWritesEveryValueInOrderWithExactBytes) {
    settings.MessageSpeed = 9999;  // what the fields hold is written, unchecked
    settings.GlyphrainSpeed = -1;
    // Each value set here differs from its default, so a field that was skipped or swapped with
    // another would show in the bytes.
    settings.Density = 40;
    settings.FontSize = 30;
    settings.FontBold = 0;
    settings.AlwaysPreview = 0;
    settings.Randomize = 1;
    std::strcpy(settings.FontName, "Courier New");
    std::strcpy(messageList.texts[0], "Hello");
    std::strcpy(messageList.texts[1], "World!");
    messageList.count = 2;
    settings.EveryMonitor = 0;
    settings.GlyphSize = 5;
    settings.RainColor = 0x00FF7828;
    settings.ShowClock = 1;
    EXPECT_TRUE(SaveSettings());
    // The log gives name, type and size of each write. FontName is type 1 with 12 bytes, eleven
    // letters and the NUL; Messages is type 7 with 14, that is 6 for "Hello", 7 for "World!" and 1
    // to end the list. FontBold is written after Randomize, while the load reads it before
    // Preview, so the two orders cannot be checked with one list.
    EXPECT_EQ(fake::CallLog(),
              (std::vector<std::string>{
                  "OpenUserKey(Software\\Brixo\\Glyphrain Screen Saver,write)",
                  "SetValue(MessageSpeed,4,4)", "SetValue(GlyphrainSpeed,4,4)",
                  "SetValue(Density,4,4)", "SetValue(FontSize,4,4)", "SetValue(Preview,4,4)",
                  "SetValue(Randomize,4,4)", "SetValue(FontBold,4,4)", "SetValue(EveryMonitor,4,4)",
                  "SetValue(GlyphSize,4,4)", "SetValue(RainColor,4,4)", "SetValue(ShowClock,4,4)",
                  "SetValue(FontName,1,12)", "SetValue(Messages,7,14)", "CloseKey()"}));
    EXPECT_EQ(Stored("EveryMonitor").data, fake::NumberBytes(0));
    EXPECT_EQ(Stored("GlyphSize").data, fake::NumberBytes(5));
    // Numbers are stored low byte first: 0x00FF7828 becomes 28 78 FF 00, and 9999, or 0x270F,
    // becomes 0F 27 00 00.
    EXPECT_EQ(Stored("RainColor").data, (Bytes{0x28, 0x78, 0xFF, 0}));
    EXPECT_EQ(Stored("ShowClock").data, fake::NumberBytes(1));
    EXPECT_EQ(Stored("MessageSpeed").data, (Bytes{0x0F, 0x27, 0, 0}));
    EXPECT_EQ(Stored("GlyphrainSpeed").data, (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Stored("Density").data, fake::NumberBytes(40));
    EXPECT_EQ(Stored("Preview").data, fake::NumberBytes(0));
    EXPECT_EQ(Stored("Randomize").data, fake::NumberBytes(1));
    EXPECT_EQ(Stored("FontName").data, fake::TextBytes("Courier New"));
    EXPECT_EQ(Stored("Messages").data, Raw(std::string("Hello\0World!\0\0", 14)));
    EXPECT_EQ(fake::Registry().openKeys, 0);
}

TEST_F(PersistenceTest, SaveMessagesLayout) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        std::string expected;
    };
    // Every slot filled to 63 one-byte characters: 16 times 64 bytes and the final NUL, 1025 in
    // all.
    std::vector<std::string> full(16, std::string(63, 'm'));
    std::string fullData;
    for (const std::string& t : full) {
        fullData += t + '\0';
    }
    fullData += '\0';
    // An empty list is still written, as a single NUL, so that it replaces a list saved earlier.
    // An empty text would read as the end of the list, which is why "A" and "B" are written next
    // to each other.
    const Case cases[] = {
        {"empty list", {}, std::string(1, '\0')},
        {"one of five", {"abcde"}, std::string("abcde\0\0", 7)},
        {"largest list", full, fullData},
        // Texts the load could not take back are kept from hiding the others.
        {"empty texts left out", {"", "A", "", "B"}, std::string("A\0B\0\0", 5)},
        // The load takes every non-empty entry back, so the list is written in slot order.
        {"0x80 first bytes in slot order",
         {"\xC9t\xE9", "A", "\x80x", "B"},
         std::string("\xC9t\xE9\0A\0\x80x\0B\0\0", 12)},
    };
    for (const Case& c : cases) {
        fake::Reset();
        ResetSettings();
        for (const std::string& t : c.texts) {
            // The count picks the next free slot and grows with it, so this relies on the reset
            // having left it at 0.
            std::strcpy(messageList.texts[messageList.count++], t.c_str());
        }
        SaveSettings();
        EXPECT_EQ(Stored("Messages").data, Raw(c.expected)) << c.what;
        EXPECT_EQ(Stored("Messages").type, platform::kValueMultiString) << c.what;
        // The save skips empty texts only in what it writes; the slots in memory are not closed
        // up.
        EXPECT_EQ(Messages(), c.texts) << c.what << ": the list itself is left as it is";
    }
}

// A failure anywhere is told, and the writes after a failed one still run.
TEST_F(PersistenceTest, SaveSaysWhetherEveryValueWasKept) {
    for (const std::int32_t status : kFailureStatuses) {
        // Clears the failures scripted by the pass before, which would otherwise add to those set
        // below.
        SetUp();
        fake::Registry().openStatus = status;
        EXPECT_FALSE(SaveSettings()) << status;
        EXPECT_EQ(fake::CallsStartingWith("SetValue").size(), 0u) << status;
        EXPECT_EQ(fake::CallsStartingWith("CloseKey").size(), 0u) << status;

        SetUp();
        // One failure in the middle of the writes and one at the last. The first shows that later
        // writes still run, the second that the last result is not overlooked.
        fake::Registry().writeFailures["Density"] = status;
        fake::Registry().writeFailures["Messages"] = status;
        EXPECT_FALSE(SaveSettings()) << status;
        // Eleven numbers and two texts are tried, whatever fails; with two of them refused, eleven
        // values are left in the key.
        EXPECT_EQ(fake::CallsStartingWith("SetValue").size(), 13u) << status;
        EXPECT_EQ(fake::Registry().keys.at(kKey).count("Density"), 0u) << status;
        EXPECT_EQ(fake::Registry().keys.at(kKey).size(), 11u) << status;
        EXPECT_EQ(fake::Registry().openKeys, 0) << status;

        // Where the values are kept only at the close, as in a settings file.
        SetUp();
        // Every write succeeds here, so a result taken from the writes alone would wrongly report
        // success.
        fake::Registry().closeStatus = status;
        EXPECT_FALSE(SaveSettings()) << status;
        EXPECT_EQ(fake::CallsStartingWith("SetValue").size(), 13u) << status;
    }
    SetUp();
    // With nothing scripted to fail the answer is true, so the false results above do come from
    // the failures.
    EXPECT_TRUE(SaveSettings());
}

TEST_F(PersistenceTest, SaveThenLoadGivesBackEveryField) {
    // The numbers with a range sit at one of its ends, so a load stricter than the save would
    // bring back a default and fail here.
    settings.MessageSpeed = 50;
    settings.GlyphrainSpeed = 10;
    settings.Density = 5;
    settings.FontSize = 8;
    settings.FontBold = 0;
    settings.AlwaysPreview = 0;
    settings.Randomize = 1;
    std::strcpy(settings.FontName, std::string(31, 'F').c_str());
    // "Zebra" before "alpha" would show any sorting on the way, and the text of 63 letters fills a
    // slot completely.
    const std::vector<std::string> texts{"Zebra", "alpha", std::string(63, 'q'), "x"};
    for (const std::string& t : texts) {
        std::strcpy(messageList.texts[messageList.count++], t.c_str());
    }
    // A copy, as the reset below wipes the global. Without that reset the comparison would pass
    // even if the load did nothing.
    const Settings saved = settings;
    SaveSettings();
    ResetSettings();
    LoadSettings();
    EXPECT_EQ(settings.MessageSpeed, saved.MessageSpeed);
    EXPECT_EQ(settings.GlyphrainSpeed, saved.GlyphrainSpeed);
    EXPECT_EQ(settings.Density, saved.Density);
    EXPECT_EQ(settings.FontSize, saved.FontSize);
    EXPECT_EQ(settings.FontBold, saved.FontBold);
    EXPECT_EQ(settings.AlwaysPreview, saved.AlwaysPreview);
    EXPECT_EQ(settings.Randomize, saved.Randomize);
    EXPECT_STREQ(settings.FontName, saved.FontName);
    EXPECT_EQ(Messages(), texts);
}

TEST(FakeRegistry, AnswersAsTheRealOne) {
    // This test has no fixture, so it clears the fake itself.
    fake::Reset();
    platform::RegistryKey key{};
    ASSERT_EQ(platform::OpenUserKey("A\\B", platform::KeyAccess::Read, &key), 0);
    const std::uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The key was opened for reading, and a write through it has to be refused.
    EXPECT_EQ(platform::SetValue(key, "v", 4, data, 8), platform::kRegistryAccessDenied);
    platform::CloseKey(key);
    fake::StoreValue("A\\B", "Eight", platform::kValueDword, Bytes(data, data + 8));
    fake::StoreValue("A\\B", "Sz", platform::kValueString, Raw("abc"));
    // The key was stored as A\B and is found as a\b, and "EIGHT" below finds "Eight": names are
    // matched without regard to case.
    ASSERT_EQ(platform::OpenUserKey("a\\b", platform::KeyAccess::Read, &key), 0);

    // The filling makes visible which bytes a query writes.
    std::uint8_t buffer[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    std::uint32_t size = 4;
    std::uint32_t type = 0;
    // The type is told with "more data" too.
    EXPECT_EQ(platform::QueryValue(key, "EIGHT", &type, buffer, &size),
              platform::kRegistryMoreData);
    // The size now tells what is needed, so the caller can come back with a buffer that fits,
    // while the buffer itself is left untouched.
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(type, platform::kValueDword);
    EXPECT_EQ(buffer[0], 0xAA);
    size = 8;
    // Unterminated: a NUL behind.
    EXPECT_EQ(platform::QueryValue(key, "Sz", &type, buffer, &size), 0);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(type, platform::kValueString);
    // The fourth byte is a NUL put behind the three of data, though the reported size stays 3. The
    // fifth still has its filling, so nothing is written beyond that.
    EXPECT_EQ(Bytes(buffer, buffer + 5), (Bytes{'a', 'b', 'c', 0, 0xAA}));
    size = 5;
    EXPECT_EQ(platform::QueryValue(key, "none", nullptr, buffer, &size),
              platform::kRegistryNotFound);
    // A missing value leaves the size as the caller set it, so the size alone does not tell that
    // nothing was read.
    EXPECT_EQ(size, 5u);
    // Scripted to succeed, a query still answers with the data and its size.
    fake::Registry().queryFailures["Sz"] = platform::kRegistrySuccess;
    // Set again because each query may overwrite it.
    size = 8;
    EXPECT_EQ(platform::QueryValue(key, "Sz", nullptr, buffer, &size), 0);
    EXPECT_EQ(size, 3u);
    platform::CloseKey(key);
    // Both opens are matched by a close.
    EXPECT_EQ(fake::Registry().openKeys, 0);
}

}  // namespace
