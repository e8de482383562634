// The real registry: the answers of its stand-ins (the fake and the Linux settings file, which
// share platform/registry_rule.h) agree with it on the edge cases the load relies on, text
// values are kept in UTF-16 and exchanged with the core in UTF-8, a load creates the key, and
// what a save writes comes back in a new process.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/persistence.h"
#include "config/settings.h"
#include "platform/registry.h"
#include "platform/registry_rule.h"
#include "platform/system.h"
#include "platform/win32/win32_wide.h"

namespace {

// The key LoadSettings and SaveSettings work on. The tests that use it delete it first, so that
// nothing left from an earlier run counts, and again at their end.
constexpr char kSettingsPath[] = "Software\\Brixo\\Glyphrain Screen Saver";
constexpr char kScratchPath[] = "Software\\Brixo\\Glyphrain Registry Test";
// Tells the child process that it was started by the round trip test; in an ordinary run it is not
// set.
constexpr char kChildVariable[] = "GLYPHRAIN_REGISTRY_CHILD";

using Bytes = std::vector<std::uint8_t>;

Bytes Raw(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Opens without creating, so asking does not change the answer. Any failure to open counts as
// absent.
bool KeyExists(const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

DWORD ValueCount(const char* path) {
    HKEY key = nullptr;
    // Stays at this value when the key cannot be opened, so a missing key is not taken for an
    // empty one, which gives 0.
    DWORD values = 0xFFFFFFFF;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(key);
    }
    return values;
}

// Stores each value through the platform call, then puts the same queries to the real registry and
// to registryrule::AnswerQuery. Status, size, type and buffer must agree, whatever the outcome of
// the query is.
TEST(Win32Registry, StandInsAnswerQueriesAsTheRealRegistry) {
    struct Stored {
        const char* name;
        std::uint32_t type;
        Bytes data;
    };
    const Stored values[] = {
        {"dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"dword8", REG_DWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"dword2", REG_DWORD, {0x34, 0x12}},
        {"dword0", REG_DWORD, {}},
        {"binary", REG_BINARY, {9, 8, 7, 6, 5}},
        {"sz", REG_SZ, Raw(std::string("abc\0", 4))},
        {"szOpen", REG_SZ, Raw("abc")},  // written from "abcX": no NUL is added
        {"szEmpty", REG_SZ, Raw(std::string(1, '\0'))},
        {"szNone", REG_SZ, {}},
        // Narrow text is UTF-8 on this family: two, three and four bytes a character.
        {"szHigh", REG_SZ, Raw(std::string("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\0", 10))},
        {"multi", REG_MULTI_SZ, Raw(std::string("one\0caf\xC3\xA9\0\0three\0\0", 19))},
        {"multiOpen", REG_MULTI_SZ, Raw(std::string("A\0BC", 4))},
        {"dwordAsText", REG_DWORD, Raw("Arial")},
        {"long", REG_SZ, Raw(std::string(5000, 'L') + '\0')},
    };
    RegDeleteKeyA(HKEY_CURRENT_USER, kScratchPath);
    platform::RegistryKey key{};
    ASSERT_EQ(platform::OpenUserKey(kScratchPath, platform::KeyAccess::Write, &key), 0);
    for (const Stored& v : values) {
        // The real registry counts a NUL found just behind a string's size into the string, so
        // the data written always has a non-NUL byte behind it.
        Bytes written = v.data;
        written.push_back('X');
        // The size passed leaves out the X: "szOpen" is stored as 3 bytes although 4 are in
        // memory.
        ASSERT_EQ(platform::SetValue(key, v.name, v.type, written.data(),
                                     static_cast<std::uint32_t>(v.data.size())),
                  0)
            << v.name;
    }
    platform::CloseKey(key);

    ASSERT_EQ(platform::OpenUserKey(kScratchPath, platform::KeyAccess::Read, &key), 0);
    for (const Stored& v : values) {
        // The sizes fall on both sides of the stored lengths: 3, 4 and 5 around a DWORD, 18 one
        // byte short of the 19 of "multi", and 4096 and 8192 around the 5001 of "long".
        for (const std::uint32_t offered : {0u, 1u, 2u, 3u, 4u, 5u, 8u, 18u, 64u, 4096u, 8192u}) {
            // Both buffers start with the same filler and are larger than the largest size
            // offered, so a byte written by only one side, even on a failed query or behind the
            // data, shows as a difference.
            Bytes real(8200, 0xAA);
            Bytes model(8200, 0xAA);
            std::uint32_t realSize = offered;
            std::uint32_t modelSize = offered;
            // The filler shows whether a query that fails still reports the type; both sides must
            // do the same.
            std::uint32_t realType = 0xAAAA;
            std::uint32_t modelType = 0xAAAA;
            const std::int32_t realStatus =
                platform::QueryValue(key, v.name, &realType, real.data(), &realSize);
            const std::int32_t modelStatus = registryrule::AnswerQuery(
                v.type, v.data.data(), static_cast<std::uint32_t>(v.data.size()), &modelType,
                model.data(), &modelSize);
            EXPECT_EQ(modelStatus, realStatus) << v.name << " offered " << offered;
            EXPECT_EQ(modelSize, realSize) << v.name << " offered " << offered;
            EXPECT_EQ(modelType, realType) << v.name << " offered " << offered;
            EXPECT_TRUE(model == real) << v.name << " offered " << offered;
        }
        std::uint32_t size = 0;
        EXPECT_EQ(platform::QueryValue(key, v.name, nullptr, nullptr, &size), 0) << v.name;
        EXPECT_EQ(size, v.data.size()) << v.name << ": size asked without a buffer";
    }
    std::uint8_t buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // A value that is not there must leave size and buffer as they were, so the caller's 4 and
    // 0xAA are checked afterwards.
    std::uint32_t size = 4;
    EXPECT_EQ(platform::QueryValue(key, "missing", nullptr, buffer, &size),
              platform::kRegistryNotFound);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(buffer[0], 0xAA);
    // Names compare without regard to case, as the stand-ins' do.
    EXPECT_EQ(platform::QueryValue(key, "DWORD", nullptr, buffer, &size), 0);
    // The key was opened for reading only, so the write must be refused although the value exists.
    EXPECT_EQ(platform::SetValue(key, "dword", REG_DWORD, buffer, 4),
              platform::kRegistryAccessDenied);
    platform::CloseKey(key);
    // A handle kept after its key was closed is refused alike.
    registryrule::KeyTable<int> table;
    const platform::RegistryKey stale = table.Open(platform::KeyAccess::Read, 0);
    table.Close(*table.Find(stale));
    registryrule::KeyTable<int>::Slot* slot = nullptr;
    size = 4;
    // The two sides are compared with each other and not with a fixed code: the table's handle and
    // the real key have both been closed by now.
    EXPECT_EQ(table.ForQuery(stale, &slot),
              platform::QueryValue(key, "dword", nullptr, buffer, &size));
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kScratchPath), ERROR_SUCCESS);
}

TEST(Win32Registry, LoadCreatesTheKeyEmpty) {
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsPath);
    ASSERT_FALSE(KeyExists(kSettingsPath));
    ResetSettings();
    LoadSettings();
    EXPECT_TRUE(KeyExists(kSettingsPath));
    // ValueCount gives 0xFFFFFFFF for a missing key, so 0 proves that the key is there and that
    // the load stored no defaults in it.
    EXPECT_EQ(ValueCount(kSettingsPath), 0u);
    EXPECT_EQ(settings.MessageSpeed, 150);
    EXPECT_STREQ(settings.FontName, "MS Sans Serif");
    EXPECT_EQ(messageList.count, 0);
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsPath);
}

// What the save stores and the new process expects back.
void FillSavedState() {
    // Fields not set below keep their reset values, so a save does not depend on what an earlier
    // test left behind.
    ResetSettings();
    // These differ from what a load without stored values leaves: 500 against 150 here, 50 against
    // 32 for Density, 30 against 12 for FontSize. A child that read nothing would fail.
    settings.MessageSpeed = 500;
    settings.GlyphrainSpeed = 1;
    settings.Density = 50;
    settings.FontSize = 30;
    settings.FontBold = 0;
    settings.AlwaysPreview = 0;
    settings.Randomize = 1;
    std::strcpy(settings.FontName, "Courier New");
    messageList.count = 0;
}

// The second half of the round trip below, run by it in a process of its own.
TEST(Win32RegistryNewProcess, LoadsWhatTheSaveWrote) {
    // In an ordinary run the key does not hold the saved values, so the test is skipped unless the
    // variable is there.
    if (std::getenv(kChildVariable) == nullptr) {
        GTEST_SKIP() << "started by SaveThenLoadInANewProcess";
    }
    // This process shares no memory with the one that saved, so the values expected below can come
    // only from the registry.
    ResetSettings();
    LoadSettings();
    EXPECT_EQ(settings.MessageSpeed, 500);
    EXPECT_EQ(settings.GlyphrainSpeed, 1);
    EXPECT_EQ(settings.Density, 50);
    EXPECT_EQ(settings.FontSize, 30);
    EXPECT_EQ(settings.FontBold, 0);
    EXPECT_EQ(settings.AlwaysPreview, 0);
    EXPECT_EQ(settings.Randomize, 1);
    EXPECT_STREQ(settings.FontName, "Courier New");
    ASSERT_EQ(messageList.count, 3);
    EXPECT_STREQ(messageList.texts[0], "Follow the white rabbit");
    EXPECT_STREQ(messageList.texts[1], "Wake up");
    EXPECT_EQ(std::string(messageList.texts[2]), std::string(63, 'n'));
}

TEST(Win32Registry, SaveThenLoadInANewProcess) {
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsPath);
    FillSavedState();
    std::strcpy(messageList.texts[0], "Follow the white rabbit");
    std::strcpy(messageList.texts[1], "Wake up");
    // 63 characters are the most a load keeps of a text, so this one must come back uncut.
    std::memset(messageList.texts[2], 'n', 63);
    messageList.texts[2][63] = '\0';
    messageList.count = 3;
    EXPECT_TRUE(SaveSettings());
    // Two texts, Messages and FontName, and the eleven numbers listed further down.
    EXPECT_EQ(ValueCount(kSettingsPath), 13u);

    // The stored bytes and types, read past the seam.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsPath, 0, KEY_READ, &key), ERROR_SUCCESS);
    char data[200] = {};
    DWORD type = 0;
    DWORD size = sizeof data;
    ASSERT_EQ(
        RegQueryValueExA(key, "Messages", nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    // The first two texts with their NULs take 24 and 8 bytes, 32 in all. Of the last two NULs one
    // ends the third text and the other the list, which makes 97 bytes.
    const std::string expected = std::string("Follow the white rabbit\0Wake up\0", 32) +
                                 std::string(63, 'n') + std::string("\0\0", 2);
    EXPECT_EQ(std::string(data, size), expected);
    size = sizeof data;
    ASSERT_EQ(
        RegQueryValueExA(key, "FontName", nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::string(data, size), std::string("Courier New\0", 12));
    for (const char* name : {"MessageSpeed", "GlyphrainSpeed", "Density", "FontSize", "FontBold",
                             "Preview", "Randomize", "EveryMonitor", "GlyphSize", "RainColor",
                             "ShowClock"}) {
        // The query overwrites size with the length it found, so the room in the buffer has to be
        // stated anew before each call.
        size = sizeof data;
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << name;
        EXPECT_EQ(size, 4u) << name;
    }
    RegCloseKey(key);

    char self[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
    // Runs this same program with a filter that picks the one test. The quotes keep a path with
    // spaces in one piece.
    std::string command = std::string("\"") + self +
                          "\" --gtest_filter=Win32RegistryNewProcess.LoadsWhatTheSaveWrote";
    // The child gets a copy of this process's environment when it is created, so the variable must
    // be set before the call. A skipped test also ends with exit code 0, so without the variable
    // the child would check nothing.
    SetEnvironmentVariableA(kChildVariable, "1");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &child);
    // Removed before the ASSERT below can leave the test, so later tests do not see it.
    SetEnvironmentVariableA(kChildVariable, nullptr);
    ASSERT_TRUE(started);
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
    // Starts as a failure. A child still running after the minute of waiting gives STILL_ACTIVE,
    // which is not 0 either.
    DWORD exitCode = 0xFFFFFFFF;
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    EXPECT_EQ(exitCode, 0u) << "the new process loaded other values";
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsPath);
}

// Writes a value through the wide call, as the system keeps it.
void StoreWide(const wchar_t* name, DWORD type, const std::wstring& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Brixo\\Glyphrain Screen Saver", 0,
                              nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes, two for each UTF-16 unit. No terminator is added, so callers put the
    // closing NULs into data themselves.
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Gives back the stored units with their NULs, so that a comparison also covers the terminators. A
// key or value that cannot be read gives an empty string.
std::wstring StoredWide(const wchar_t* name) {
    HKEY key = nullptr;
    std::wstring data(200000, L'\0');
    DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Brixo\\Glyphrain Screen Saver", 0, KEY_READ,
                      &key) != ERROR_SUCCESS ||
        RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                         &size) != ERROR_SUCCESS) {
        size = 0;
    }
    RegCloseKey(key);
    // The size comes back in bytes and is halved to units; a DWORD of 4 bytes becomes two units.
    data.resize(size / sizeof(wchar_t));
    return data;
}

TEST(Win32Registry, TextsOfAnyScriptAreReadAndWrittenAsUtf16WithUtf8Sizes) {
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsPath);
    // Cyrillic, Japanese, Greek, a character beyond the basic plane and an unpaired surrogate,
    // none of them in the ANSI code page.
    const std::wstring stored(
        L"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440\0"
        L"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\0"
        L"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC\0"
        L"\U0001F600 \xD800!\0\0",
        37);
    // The length counted above is 12, 9, 9 and 6 units for the texts with their NULs, the
    // character beyond the basic plane taking two, and one more NUL for the list.
    StoreWide(L"Messages", REG_MULTI_SZ, stored);
    // The 63 bytes are 21, 25 and 17 for the first three texts with their NULs. The fourth takes
    // 9, its lone surrogate being encoded by itself in three bytes, ED A0 80. The literal needs a
    // build that keeps narrow strings in UTF-8.
    const std::string utf8 = std::string("Привет, мир\0日本語のテキスト\0Ελληνικά\0", 63) +
                             "\xF0\x9F\x98\x80 \xED\xA0\x80!" + std::string(2, '\0');
    platform::RegistryKey key{};
    ASSERT_EQ(platform::OpenUserKey(kSettingsPath, platform::KeyAccess::Read, &key), 0);
    std::uint32_t size = 0;
    EXPECT_EQ(platform::QueryValue(key, "Messages", nullptr, nullptr, &size), 0);
    EXPECT_EQ(size, utf8.size()) << "the size in UTF-8 bytes";
    Bytes buffer(utf8.size() + 8, 0xAA);
    // One byte too few: the query must report the full size needed and write no part of the text.
    size = static_cast<std::uint32_t>(utf8.size() - 1);
    EXPECT_EQ(platform::QueryValue(key, "Messages", nullptr, buffer.data(), &size),
              platform::kRegistryMoreData);
    EXPECT_EQ(size, utf8.size());
    EXPECT_EQ(buffer[0], 0xAA) << "a buffer too small is left alone";
    size = static_cast<std::uint32_t>(buffer.size());
    ASSERT_EQ(platform::QueryValue(key, "Messages", nullptr, buffer.data(), &size), 0);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + size), utf8);
    platform::CloseKey(key);

    // Written back, the same UTF-16 units are stored, the surrogate included.
    ASSERT_EQ(platform::OpenUserKey(kSettingsPath, platform::KeyAccess::Write, &key), 0);
    EXPECT_EQ(platform::SetValue(key, "Messages", REG_MULTI_SZ,
                                 reinterpret_cast<const std::uint8_t*>(utf8.data()),
                                 static_cast<std::uint32_t>(utf8.size())),
              0);
    // Read as little-endian units these bytes are 0x0201 and 0x0403, which is what StoredWide must
    // find. A conversion from UTF-8 would have widened each byte to a unit of its own.
    const std::uint8_t number[4] = {1, 2, 3, 4};
    EXPECT_EQ(platform::SetValue(key, "Density", REG_DWORD, number, 4), 0);
    platform::CloseKey(key);
    EXPECT_EQ(StoredWide(L"Messages"), stored);
    EXPECT_EQ(StoredWide(L"Density"), std::wstring(L"\u0201\u0403", 2)) << "numbers stay raw";
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsPath);
}

TEST(Win32Registry, AValueOfAnySizeGivesItsFirstSixteenTexts) {
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsPath);
    std::wstring data(L"\u00C4rger\0", 6);
    // Each text begins with its own number, 10 to 29, so the checks below can tell which entry
    // landed in which place.
    for (int i = 0; i < 20; ++i) {
        data += std::to_wstring(10 + i) + std::wstring(300, L'\u0436') + L'\0';
    }
    for (int i = 0; i < 1500; ++i) {
        data += std::wstring(100, L'f') + L'\0';  // 150 KB more
    }
    data += L'\0';
    StoreWide(L"Messages", REG_MULTI_SZ, data);
    ResetSettings();
    LoadSettings();
    // Of more than 1500 stored texts the first 16 are kept; the rest neither fails the load nor
    // pushes them out.
    ASSERT_EQ(messageList.count, 16);
    EXPECT_STREQ(messageList.texts[0], "\xC3\x84rger");
    // Two digits and 61 letters make the 63 characters kept. They take 124 bytes, so the limit
    // counts characters and not bytes.
    std::string zhe;
    for (int i = 0; i < 61; ++i) {
        zhe += "\xD0\xB6";
    }
    EXPECT_EQ(std::string(messageList.texts[1]), "10" + zhe);
    // Place 0 holds the short first text, so place 15 holds the numbered text of i = 14, which
    // begins with 24.
    EXPECT_EQ(std::string(messageList.texts[15]), "24" + zhe);
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsPath);
}

// Values of the wrong type, as a registry editor or another program may leave them, count as
// missing: a DWORD "Messages" is no text "DCBA", a text "0" no bold flag.
TEST(Win32Registry, AValueOfTheWrongTypeCountsAsMissing) {
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsPath);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsPath, 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const DWORD letters = 0x41424344;
    // Four bytes that would read as the number 20. Density must still come out as 32, so the type
    // decides and not the size or the content.
    const BYTE twenty[4] = {20, 0, 0, 0};
    EXPECT_EQ(
        RegSetValueExA(key, "Messages", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&letters), 4),
        ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "Density", 0, REG_BINARY, twenty, 4), ERROR_SUCCESS);
    EXPECT_EQ(
        RegSetValueExA(key, "FontName", 0, REG_BINARY, reinterpret_cast<const BYTE*>("Arial"), 6),
        ERROR_SUCCESS);
    RegCloseKey(key);
    StoreWide(L"FontBold", REG_SZ, std::wstring(L"0\0", 2));
    // The stored bytes begin with 14 00 00 00, again 20 if taken for a number, while the load has
    // to leave FontSize at 12.
    StoreWide(L"FontSize", REG_MULTI_SZ, std::wstring(L"\x0014\0\0", 3));
    ResetSettings();
    // The character 0 is stored as 0x30, so taking its bytes for the flag would turn this 0 into
    // something else.
    settings.FontBold = 0;
    LoadSettings();
    EXPECT_EQ(messageList.count, 0);
    EXPECT_EQ(settings.Density, 32);
    EXPECT_STREQ(settings.FontName, "MS Sans Serif");
    EXPECT_EQ(settings.FontBold, 0);
    EXPECT_EQ(settings.FontSize, 12);
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsPath);
}

// Run in a process of its own whose ANSI code page is 932 (a Japanese locale): the NT family's
// narrow text is still UTF-8, whatever the code page, and a load cuts it on whole characters.
TEST(Win32RegistryDoubleByte, LoadCutsOnAWholeCharacter) {
    // Only a process with this code page can show that the code page plays no part, so the test
    // stops at once under another one.
    ASSERT_EQ(GetACP(), 932u);
    EXPECT_EQ(platform::NarrowCharLength("\x82\xA0", 2), 1);      // a lead byte of 932 is no UTF-8
    EXPECT_EQ(platform::NarrowCharLength("\xE3\x81\x82", 3), 3);  // hiragana A
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsPath);
    // 70 hiragana A and half-width katakana A: 63 characters are kept.
    std::wstring entry;
    std::string kept;
    // Each round adds two characters of three bytes, in all 70 characters and 210 bytes.
    for (int i = 0; i < 35; ++i) {
        entry += L"\u3042\uFF71";
        kept += "\xE3\x81\x82\xEF\xBD\xB1";
    }
    StoreWide(L"Messages", REG_MULTI_SZ, entry + std::wstring(2, L'\0'));
    ResetSettings();
    LoadSettings();
    ASSERT_EQ(messageList.count, 1);
    // 63 characters are 189 bytes. The cut falls inside the last pair added, after its hiragana
    // and before its katakana.
    EXPECT_EQ(std::string(messageList.texts[0]), kept.substr(0, 63 * 3));
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsPath);
}

TEST(Win32Registry, WideAndNarrowTextConvertWithoutLoss) {
    // The conversions below are checked for systems that have the wide calls; a null here ends the
    // test.
    ASSERT_NE(win32::Wide(), nullptr) << "the NT family's wide calls";
    struct Case {
        std::wstring wide;
        std::string narrow;
    };
    const Case cases[] = {
        {L"", ""},
        {L"A\u00E9\u0416\u65E5", "A\xC3\xA9\xD0\x96\xE6\x97\xA5"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::wstring(1, L'\xD800'), "\xED\xA0\x80"},  // unpaired, kept as it is
        {std::wstring(L"\xDC00\xD83D", 2),
         "\xED\xB0\x80\xED\xA0\xBD"},  // a pair the wrong way round
        {std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
    };
    // Each case goes both ways, so a conversion that loses something cannot hide behind its
    // counterpart. Lengths are passed and compared explicitly, which lets the NUL in the last case
    // count as a character like others.
    for (const Case& c : cases) {
        const win32::NarrowText narrow(c.wide.data(), c.wide.size());
        EXPECT_EQ(std::string(narrow.Bytes(), narrow.Length()), c.narrow);
        const win32::WideText back(c.narrow.data(), c.narrow.size());
        EXPECT_EQ(std::wstring(back.Units(), back.Length()), c.wide);
    }
    // Bytes that begin no character, which no wide text gives, become U+FFFD each.
    const win32::WideText stray("\xE9t\xE4\xBD", 4);
    // Four bytes give four units: E4 BD is the start of a three-byte character, yet each of the
    // two is replaced by itself. The t behind the stray E9 is kept and not swallowed as part of a
    // sequence.
    EXPECT_EQ(std::wstring(stray.Units(), stray.Length()), L"\uFFFDt\uFFFD\uFFFD");
}

TEST(Win32Registry, NarrowCharactersAreUtf8OnTheNtFamily) {
    // Code page 1252 has one byte for each character, so the lengths of 2 to 4 expected below can
    // come only from UTF-8 rules.
    ASSERT_EQ(GetACP(), 1252u);
    struct Case {
        const char* text;
        // How many bytes may be looked at. The same three bytes count as one character of 3 when
        // all are available and as a single byte when only 2 are.
        std::int32_t available;
        std::int32_t length;
    };
    // Bytes that form no character have length 1 and not 0, so code stepping through a text by
    // these lengths moves on past them. The last six rows are such cases.
    const Case cases[] = {
        {"a", 1, 1},
        {"\xD0\x96", 2, 2},
        {"\xE4\xBD\xA0", 3, 3},
        {"\xF0\x9F\x98\x80", 4, 4},
        {"\xED\xA0\x80", 3, 3},      // an unpaired surrogate, as the registry may hold one
        {"\xE4\xBD\xA0", 2, 1},      // cut off
        {"\xC0\x80", 2, 1},          // overlong
        {"\xE0\x80\x80", 3, 1},      // overlong
        {"\xF4\x90\x80\x80", 4, 1},  // beyond U+10FFFF
        {"\x82\xA0", 2, 1},          // a stray continuation byte
        {"\xE9t", 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::NarrowCharLength(c.text, c.available), c.length) << c.text;
    }
}

}  // namespace
