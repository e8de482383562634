// The settings file: the core's load and save rules over a real registry-editor file, files as
// the Windows registry editor exports them, and files it cannot read, which are never lost.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "config/persistence.h"
#include "config/settings.h"
#include "platform/registry.h"
#include "platform/unix/narrow_text.h"
#include "platform/unix/regfile_format.h"
#include "platform/unix/regfile_registry.h"

namespace {

// The key's path below HKEY_CURRENT_USER. OpenUserKey takes it in this form, while the file format
// spells the root out, so the format test puts "HKEY_CURRENT_USER\" in front and the file texts
// below repeat the whole path in their section header. A change here has to be made in those texts
// too.
constexpr char kKey[] = "Software\\Brixo\\Glyphrain Screen Saver";

// Widens by putting a zero byte behind each character, low byte first: "A" becomes 41 00. That is
// right for ASCII only; a two-byte UTF-8 character would come out as two wrong units. No
// byte-order mark is added, so a caller that needs one puts it in front itself.
std::string Utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// A save with standard error caught: what it said, and whether it failed.
std::string SaveSaying(bool* failed) {
    // The capture has to begin before the save, and the failure flag is taken right after it.
    // Taking the flag also clears it, so a failure is not counted again for the next save in the
    // same test.
    testing::internal::CaptureStderr();
    SaveSettings();
    *failed = regfile::TakeSaveFailure();
    return testing::internal::GetCapturedStderr();
}

// Gives each test a configuration folder of its own under /tmp, which the program finds through
// XDG_CONFIG_HOME. The settings and the environment belong to the whole process, so SetUp and
// TearDown put them in order around each test. The glyphrain folder is not made here; a test that
// needs it calls Write or mkdir.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/glyphrain-regfile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        file = home + "/glyphrain/settings.reg";
        // The settings are global and outlive a test, so what an earlier test loaded or set must
        // not show up as a result of this one.
        ResetSettings();
    }

    void TearDown() override {
        // A test that stops at a failed ASSERT may leave the folder at 0500, in which an ordinary
        // account can delete nothing. The mode has to be back before the files are removed.
        chmod((home + "/glyphrain").c_str(), 0700);
        for (const std::string& name : Files()) {
            const std::string path = home + "/glyphrain/" + name;
            // unlink does not remove a directory, and one test puts a directory where the settings
            // file belongs; rmdir takes that one.
            if (unlink(path.c_str()) != 0) {
                rmdir(path.c_str());
            }
        }
        // rmdir removes only an empty folder, so the order runs from the inside out: the files,
        // then glyphrain, then the link target one test keeps in home itself, then home.
        rmdir((home + "/glyphrain").c_str());
        unlink((home + "/elsewhere.reg").c_str());
        rmdir(home.c_str());
        unsetenv("XDG_CONFIG_HOME");
    }

    // Puts exactly these bytes in the settings file, replacing what was there; binary mode keeps
    // line ends as given. A folder that exists already makes mkdir fail, which does not matter.
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // any load looks at it.
    void Write(const std::string& bytes) {
        mkdir((home + "/glyphrain").c_str(), 0700);
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // A file that is missing or cannot be opened gives an empty string, not a failure of its own,
    // so the caller's comparison has to catch it.
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Lists the glyphrain folder without names that begin with a dot, which drops "." and "..". A
    // missing folder gives an empty list. The order is whatever readdir returns, so with two files
    // a test must look which one is which.
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        if (DIR* dir = opendir((home + "/glyphrain").c_str())) {
            while (const dirent* entry = readdir(dir)) {
                if (entry->d_name[0] != '.') {
                    names.emplace_back(entry->d_name);
                }
            }
            closedir(dir);
        }
        return names;
    }

    // Runs body as an ordinary account: permissions do not stop root. The account then owns the
    // folders; body's failures end its process with 1.
    void AsOrdinaryUser(void (*body)(const std::string& file)) {
        // Without root the permissions already apply, so body runs in this process and its
        // failures count directly.
        if (geteuid() != 0) {
            body(file);
            return;
        }
        // Giving up root cannot be undone, so it happens in a child and the tests that follow keep
        // their rights. The child works on copies of the settings and the environment: what body
        // loads or sets there does not come back, only the files and the exit status do.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const uid_t nobody = 65534;
            // The order matters. The chown calls need root, so they come first; setgid must come
            // before setuid, because after setuid the process may no longer change its group. home
            // is handed over as well, since mkdtemp made it 0700 and the new account could not
            // pass through it otherwise.
            const bool dropped = chown(home.c_str(), nobody, nobody) == 0 &&
                                 chown((home + "/glyphrain").c_str(), nobody, nobody) == 0 &&
                                 chown(file.c_str(), nobody, nobody) == 0 && setgid(nobody) == 0 &&
                                 setuid(nobody) == 0;
            if (dropped) {
                body(file);
            }
            // _exit ends the child here, without the fixture's TearDown, the remaining tests or
            // any exit handlers of the copied process. A failed change of account also gives 1, so
            // a body that did not run cannot pass as a success.
            _exit(dropped && !HasFailure() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The exit status means something only if the child ended by itself. One killed by a
        // signal, by an alarm for instance, fails the first half.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "as an ordinary account";
    }

    // The temporary folder of this test, used as XDG_CONFIG_HOME.
    std::string home;
    // The path the program is expected to work out from home; PathFollowsXdgConfigHome checks that
    // it does.
    std::string file;
};

TEST_F(SettingsFileTest, PathFollowsXdgConfigHome) {
    EXPECT_EQ(regfile::SettingsFilePath(), file);
    // A relative value has to be passed over like an unset one. HOME is set to a known value so
    // that the fallback path can be spelled out; the test only compares paths, so that folder need
    // not exist.
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(regfile::SettingsFilePath(), "/home/someone/.config/glyphrain/settings.reg");
}

TEST_F(SettingsFileTest, WithoutAFileLoadingKeepsDefaultsAndWritesNothing) {
    LoadSettings();
    EXPECT_EQ(settings.MessageSpeed, 150);
    EXPECT_STREQ(settings.FontName, "MS Sans Serif");
    EXPECT_EQ(messageList.count, 0);
    // Files returns the same empty list for a missing folder and for an empty one, so this shows
    // that no file appeared and says nothing about the folder.
    EXPECT_TRUE(Files().empty());
}

TEST_F(SettingsFileTest, SavedSettingsComeBackAndTheFileIsAnExport) {
    // 500, 1 and 50 differ from the 150, 5 and 32 that other tests expect without a stored value,
    // so a save or load that skipped one of them would be noticed.
    settings.MessageSpeed = 500;
    settings.GlyphrainSpeed = 1;
    settings.Density = 50;
    settings.FontSize = 30;
    settings.FontBold = 0;
    settings.AlwaysPreview = 0;
    settings.Randomize = 1;
    // Both characters have a meaning inside a quoted value, so each must be written with a
    // backslash before it and read back without it.
    std::strcpy(settings.FontName, "Quote \" and \\ slash");
    std::strcpy(messageList.texts[0], "WAKE UP");
    std::strcpy(messageList.texts[1], "Grüße");
    // The texts sit in fixed slots and count says how many are in use; without this line the two
    // copied texts would not count as messages.
    messageList.count = 2;
    SaveSettings();

    const std::string text = Read(file);
    // rfind with position 0 can match only at the very start, which makes it a "begins with"
    // check. A new file thus begins with the header itself, without a byte-order mark, and has
    // plain LF line ends.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n\n", 0), 0u) << text;
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Brixo\\Glyphrain Screen Saver]\n"),
              std::string::npos);
    // A number is written as eight hex digits: 50 is 0x32, hence 00000032 below.
    EXPECT_NE(text.find("\"Density\"=dword:00000032\n"), std::string::npos);
    EXPECT_NE(text.find("\"FontName\"=\"Quote \\\" and \\\\ slash\"\n"), std::string::npos);
    // Hex data wraps as the registry editor wraps it.
    EXPECT_NE(text.find("\"Messages\"=hex(7):57,00,41,00,4b,00,45,00,20,00,55,00,50,00,00,00,47,"
                        "00,72,00,\\\n  fc,00,df,00,65,00,00,00,00,00\n"),
              std::string::npos)
        << text;
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask leaves the permission bits and drops the file type. A file the program makes itself
    // is for its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Files().size(), 1u);  // no temporary file left behind

    // The saved values are still in memory, so they are cleared first; what is checked after the
    // load can then come only from the file.
    ResetSettings();
    LoadSettings();
    EXPECT_EQ(settings.MessageSpeed, 500);
    EXPECT_EQ(settings.GlyphrainSpeed, 1);
    EXPECT_EQ(settings.Density, 50);
    EXPECT_EQ(settings.FontSize, 30);
    EXPECT_EQ(settings.FontBold, 0);
    EXPECT_EQ(settings.AlwaysPreview, 0);
    EXPECT_EQ(settings.Randomize, 1);
    EXPECT_STREQ(settings.FontName, "Quote \" and \\ slash");
    ASSERT_EQ(messageList.count, 2);
    EXPECT_STREQ(messageList.texts[0], "WAKE UP");
    EXPECT_STREQ(messageList.texts[1], "Grüße");
}

// What the registry editor writes on Windows: UTF-16LE with a byte-order mark, CRLF, hex data
// continued over lines; another key beside ours, which a save keeps as it was.
TEST_F(SettingsFileTest, RegistryEditorExportLoadsAndSavingKeepsEverythingElse) {
    // Kept as a string of its own so that the same text can be looked for, byte for byte, in the
    // saved file.
    const std::string other =
        "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
        "\"Kept\"=\"as it was\"\r\n"
        "\"Odd\"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,00,00\r\n"
        "\r\n";
    // The expected values follow from this text: 0x1f4 is 500, and hex(4) is a number given as
    // bytes, lowest first, so 1e,00,00,00 is 30. The message data breaks in the middle of a text:
    // the D of "HELLO WORLD" is the 44,00 on the next line, the 00,00 behind it ends the text,
    // then come "B" with its own end and the 00,00 that closes the list.
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n" +
        other +
        "[HKEY_CURRENT_USER\\Software\\Brixo\\Glyphrain Screen Saver]\r\n"
        "\"MessageSpeed\"=dword:000001f4\r\n"
        "\"density\"=dword:00000005\r\n"
        "\"FontSize\"=hex(4):1e,00,00,00\r\n"
        "\"FontBold\"=dword:00000000\r\n"
        "\"FontName\"=\"Tahoma\"\r\n"
        "\"Messages\"=hex(7):48,00,45,00,4c,00,4c,00,4f,00,20,00,57,00,4f,00,52,00,4c,00,\\\r\n"
        "  44,00,00,00,42,00,00,00,00,00\r\n"
        "\"Unknown\"=hex:01,02,03\r\n"
        "\r\n";
    // The mark goes in front of the converted text, because Utf16 would widen its two bytes into
    // two characters.
    Write("\xFF\xFE" + Utf16(text));
    LoadSettings();
    EXPECT_EQ(settings.MessageSpeed, 500);
    EXPECT_EQ(settings.Density, 5);  // value names are matched without regard to case
    EXPECT_EQ(settings.FontSize, 30);
    EXPECT_EQ(settings.FontBold, 0);
    EXPECT_STREQ(settings.FontName, "Tahoma");
    ASSERT_EQ(messageList.count, 2);
    EXPECT_STREQ(messageList.texts[0], "HELLO WORLD");
    EXPECT_STREQ(messageList.texts[1], "B");

    settings.Density = 6;
    SaveSettings();
    const std::string saved = Read(file);
    // The save keeps the encoding it found; a file that came as UTF-16 with its mark goes back the
    // same way.
    ASSERT_EQ(saved.substr(0, 2), "\xFF\xFE");
    // One search covers the header, the blank line and the whole other key, so a changed byte or
    // anything put between them makes it fail.
    EXPECT_NE(saved.find(Utf16("Windows Registry Editor Version 5.00\r\n\r\n" + other)),
              std::string::npos);
    EXPECT_NE(saved.find(Utf16("\"Unknown\"=hex:01,02,03\r\n")), std::string::npos);
    // The value keeps the spelling of its name from the file, although the program's own spelling
    // begins with a capital.
    EXPECT_NE(saved.find(Utf16("\"density\"=dword:00000006\r\n")), std::string::npos);
    EXPECT_EQ(saved.find(Utf16("\"Density\"")), std::string::npos);  // replaced, not added
    EXPECT_EQ(Files().size(), 1u);

    ResetSettings();
    LoadSettings();
    EXPECT_EQ(settings.Density, 6);
    EXPECT_EQ(messageList.count, 2);
}

// A value of the wrong type, as a hand edit may leave it, counts as missing.
TEST_F(SettingsFileTest, AValueOfTheWrongTypeCountsAsMissing) {
    // Each value would give something if its type were ignored. Density is the clearest:
    // 14,00,00,00 read as a number would be 20, and the test expects 32.
    Write(
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Brixo\\Glyphrain Screen Saver]\n"
        "\"Messages\"=dword:41424344\n"
        "\"FontBold\"=\"0\"\n"
        "\"Density\"=hex:14,00,00,00\n"
        "\"FontName\"=dword:6c616972\n");
    // A missing value leaves the setting as it stands in memory, so the 0 set here must still be
    // there after the load.
    settings.FontBold = 0;
    LoadSettings();
    EXPECT_EQ(messageList.count, 0);
    EXPECT_EQ(settings.FontBold, 0);
    EXPECT_EQ(settings.Density, 32);
    EXPECT_STREQ(settings.FontName, "MS Sans Serif");
}

TEST_F(SettingsFileTest, Regedit4FileInTheAnsiCodePage) {
    // Under this header both the text and the hex(7) data hold one byte per character, not UTF-16.
    // So 41,00 is "A", 43,61,66,e9,00 is "Café" and the last 00 closes the list; e9 is é in the
    // Windows Western code page.
    Write(
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brixo\\Glyphrain Screen Saver]\n"
        "\"FontName\"=\"Caf\xE9\"\n"
        "\"Messages\"=hex(7):41,00,43,61,66,e9,00,00\n");
    LoadSettings();
    EXPECT_STREQ(settings.FontName, "Caf\xC3\xA9");  // the narrow code page here is UTF-8
    ASSERT_EQ(messageList.count, 2);
    EXPECT_STREQ(messageList.texts[1], "Caf\xC3\xA9");

    // In memory the é is the two bytes C3 A9. The save must turn it back into the single byte E9
    // and keep the old header, because the header decides how the bytes are read next time.
    SaveSettings();
    const std::string saved = Read(file);
    EXPECT_EQ(saved.rfind("REGEDIT4\n", 0), 0u);
    EXPECT_NE(saved.find("\"FontName\"=\"Caf\xE9\"\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"Messages\"=hex(7):41,00,43,61,66,e9,00,00\n"), std::string::npos)
        << saved;
}

TEST_F(SettingsFileTest, MessagesOfAnyScriptAndOfAnySizeLoadCutOnWholeCharacters) {
    // UTF-16LE texts as the registry keeps them, the Windows saver's test texts among them,
    // sixteen in all and then 150 KB of further texts: the same sixteen as on Windows.
    std::string zhe = "AB";  // and 70 Cyrillic Zhe: 63 characters kept
    for (int i = 0; i < 70; ++i) {
        zhe += "\xD0\x96";
    }
    std::vector<std::string> texts = {"\xC3\x84" + std::string(4000, 'x'),
                                      "你好",
                                      zhe,
                                      "Привет, мир",
                                      "日本語のテキスト",
                                      "Ελληνικά"};
    // Six texts stand above, so this adds "text 6" to "text 15" and makes sixteen. The start value
    // is taken once, before the vector grows.
    for (int i = texts.size(); i < 16; ++i) {
        texts.push_back("text " + std::to_string(i));
    }
    // Each of these is 98 characters and a NUL, 198 bytes in UTF-16, so 1500 of them make 297,000
    // bytes. The first text adds another 8,004, which takes the data past the 300,000 checked
    // below.
    for (int i = 0; i < 1500; ++i) {
        texts.push_back("further " + std::string(90, 'f'));
    }
    std::string data;
    // Adds one UTF-16 unit, low byte first. It makes no surrogate pairs, so a code above FFFF
    // would be cut; the texts must stay within the basic plane.
    auto unit = [&data](std::uint32_t code) {
        data += static_cast<char>(code & 0xFF);
        data += static_cast<char>(code >> 8);
    };
    for (const std::string& text : texts) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
        for (std::size_t i = 0; i < text.size();) {
            std::uint32_t code = 0;
            // DecodeChar returns how many bytes the character took, and that moves i on to the
            // next one; the code itself comes back through the pointer.
            i += narrow::DecodeChar(p + i, text.size() - i, &code);
            unit(code);  // all in the basic plane
        }
        unit(0);
    }
    // Each text has its own NUL already. This further one is the empty text that ends a
    // multi-string.
    unit(0);
    ASSERT_GT(data.size(), 300000u);
    std::string hex;
    for (unsigned char b : data) {
        static const char digits[] = "0123456789abcdef";
        // A comma goes before each byte but the first. The data stays on one line of more than
        // 900,000 characters, without the wrapping a save would use, so the reader must take a
        // line of that length.
        hex += hex.empty() ? "" : ",";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    Write(
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Brixo\\Glyphrain Screen Saver]\n"
        "\"Messages\"=hex(7):" +
        hex + "\n");
    LoadSettings();
    ASSERT_EQ(messageList.count, 16);
    // The limit counts characters, not bytes: 63 are kept in both long texts. Here that is Ä and
    // 62 x, 64 bytes; in the next check it is AB and 61 Zhe, 124 bytes. A cut by bytes could split
    // a Zhe in two.
    EXPECT_EQ(std::string(messageList.texts[0]), "\xC3\x84" + std::string(62, 'x'));
    EXPECT_EQ(std::string(messageList.texts[2]), zhe.substr(0, 2 + 61 * 2));
    for (int i = 1; i < 16; ++i) {
        if (i != 2) {
            EXPECT_EQ(std::string(messageList.texts[i]), texts[i]) << i;
        }
    }
}

TEST_F(SettingsFileTest, AFileItCannotReadIsKeptBesideTheNewOne) {
    struct Case {
        const char* what;
        std::string bytes;
        std::int32_t density;  // what the load takes from it
    };
    // The first case passes its length explicitly because its first byte is a NUL, at which a
    // string made from the plain literal would end. In the second the good line must still count:
    // Density gives 7, while the speed with the bad number stays at 5.
    const Case cases[] = {
        {"no header", std::string("\x00\x01garbage\xFF\n[x]\n", 14), 32},
        {"a bad line in the key",
         "Windows Registry Editor Version 5.00\n\n"
         "[HKEY_CURRENT_USER\\Software\\Brixo\\Glyphrain Screen Saver]\n"
         "\"Density\"=dword:00000007\n"
         "\"GlyphrainSpeed\"=dword:nonsense\n"
         "this is no value\n",
         7},
    };
    for (const Case& c : cases) {
        // The case before left its new file and its copy. Both must go, or the count of two below
        // would no longer show that this save made exactly one copy.
        for (const std::string& name : Files()) {
            unlink((home + "/glyphrain/" + name).c_str());
        }
        Write(c.bytes);
        ResetSettings();
        LoadSettings();
        EXPECT_EQ(settings.Density, c.density) << c.what;
        EXPECT_EQ(settings.GlyphrainSpeed, 5) << c.what;
        SaveSettings();
        const std::vector<std::string> names = Files();
        ASSERT_EQ(names.size(), 2u) << c.what;
        // The two names come in no fixed order, so the copy is the one that is not settings.reg.
        const std::string aside = names[0] == "settings.reg" ? names[1] : names[0];
        EXPECT_EQ(aside.rfind("settings.reg.unreadable-", 0), 0u) << aside;
        EXPECT_EQ(Read(home + "/glyphrain/" + aside), c.bytes) << c.what;
        const std::string saved = Read(file);
        // The saved bytes go straight to the parser, because only the document tells whether
        // something in them was damaged; a load would give its values either way.
        const regfile::Document document =
            regfile::Parse(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size());
        EXPECT_TRUE(document.readable && !document.damaged) << saved;
        // A second save has nothing more to keep.
        SaveSettings();
        EXPECT_EQ(Files().size(), 2u) << c.what;
    }
}

// A file with a good value before a line that is no value: a load takes Density 7 from it, and a
// save may not simply overwrite it. Tests compare with these bytes to see that the original
// survived.
constexpr char kDamaged[] =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_CURRENT_USER\\Software\\Brixo\\Glyphrain Screen Saver]\n"
    "\"Density\"=dword:00000007\n"
    "this is no value\n";

TEST_F(SettingsFileTest, AFileTooLargeToReadIsKeptAsideWhole) {
    std::string bytes(kDamaged);
    // Pads the file to 8 MiB, 8,388,608 bytes. The start is still the readable text with Density
    // 7, so the 32 below shows that not even the beginning was used.
    bytes.resize(8u << 20, 'x');
    Write(bytes);
    LoadSettings();
    EXPECT_EQ(settings.Density, 32);  // nothing is read from it
    SaveSettings();
    const std::vector<std::string> names = Files();
    ASSERT_EQ(names.size(), 2u);
    const std::string aside = names[0] == "settings.reg" ? names[1] : names[0];
    // The comparison is made inside EXPECT_TRUE so that a failure prints the short message and not
    // two strings of eight megabytes.
    EXPECT_TRUE(Read(home + "/glyphrain/" + aside) == bytes) << "the copy kept aside was cut";
    EXPECT_EQ(Read(file).rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
}

// What is there but is no regular file, or cannot be read, is neither read (nor waited on) nor
// replaced: the save says so, with the path and the reason, and leaves it as it was.
TEST_F(SettingsFileTest, WhatCannotBeReadIsNeverReplaced) {
    struct Case {
        const char* what;
        // A plain function pointer, which a lambda without captures converts to. The path is
        // therefore passed in, and an ASSERT inside returns from the lambda only, not from the
        // test.
        void (*make)(const std::string& file);
        const char* reason;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); },
         "not a regular file"},
        {"a link to a device",
         [](const std::string& f) { ASSERT_EQ(symlink("/dev/zero", f.c_str()), 0); },
         "not a regular file"},
        {"a directory", [](const std::string& f) { ASSERT_EQ(mkdir(f.c_str(), 0700), 0); },
         "Is a directory"},
    };
    for (const Case& c : cases) {
        mkdir((home + "/glyphrain").c_str(), 0700);
        c.make(file);
        struct stat before {};
        // lstat describes the link itself. stat would follow it to the device and could not tell
        // whether the link had been replaced.
        ASSERT_EQ(lstat(file.c_str(), &before), 0);
        ResetSettings();
        // Opening a FIFO for reading can wait for a writer that does not come, and /dev/zero has
        // no end. The signal would kill the whole test program, so it is switched off as soon as
        // the load returns.
        alarm(20);  // a load that waits on the file ends the test
        LoadSettings();
        alarm(0);
        EXPECT_EQ(settings.Density, 32) << c.what;
        bool failed = false;
        const std::string said = SaveSaying(&failed);
        EXPECT_TRUE(failed) << c.what;
        EXPECT_NE(said.find(file), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        struct stat after {};
        ASSERT_EQ(lstat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
        // The mode carries the file type, but a file removed and made again could have the same
        // one. The inode shows that it is still the same object.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
        EXPECT_EQ(Files().size(), 1u) << c.what;
        if (unlink(file.c_str()) != 0) {
            rmdir(file.c_str());
        }
    }
}

TEST_F(SettingsFileTest, AFileItMayNotReadIsNeverReplaced) {
    Write(kDamaged);
    chmod(file.c_str(), 0);
    // Load and save both run inside the body, since with root they happen in a child whose
    // settings are lost when it ends. Only the file can be checked afterwards.
    AsOrdinaryUser([](const std::string& file) {
        LoadSettings();
        EXPECT_EQ(settings.Density, 32);
        bool failed = false;
        const std::string said = SaveSaying(&failed);
        EXPECT_TRUE(failed);
        EXPECT_NE(said.find(file + ": Permission denied"), std::string::npos) << said;
    });
    // Mode 0 would also stop this test from reading the file when it runs without root, so the
    // mode is given back before the comparison.
    chmod(file.c_str(), 0600);
    EXPECT_EQ(Read(file), kDamaged);
    EXPECT_EQ(Files().size(), 1u);
}

TEST_F(SettingsFileTest, AFolderItMayNotWriteIsSaid) {
    Write(kDamaged);
    // 0500 lets the owner enter and list the folder but make nothing in it. So the load still gets
    // its 7, while the save has no way to put the copy or the new file there.
    chmod((home + "/glyphrain").c_str(), 0500);
    AsOrdinaryUser([](const std::string& file) {
        LoadSettings();
        EXPECT_EQ(settings.Density, 7);
        bool failed = false;
        const std::string said = SaveSaying(&failed);
        EXPECT_TRUE(failed);
        EXPECT_NE(said.find(file + ": Permission denied"), std::string::npos) << said;
        // The dialog's message says the same sentence as standard error.
        EXPECT_EQ("glyphrain: " + regfile::LastSaveProblem() + "\n", said);
    });
    chmod((home + "/glyphrain").c_str(), 0700);
    EXPECT_EQ(Read(file), kDamaged);
    EXPECT_EQ(Files().size(), 1u);
}

// A write that fails part way (a full disk; here the process's file-size limit) leaves the old
// file as it was and nothing beside it.
TEST_F(SettingsFileTest, AWriteThatFailsLeavesTheOldFileAlone) {
    const std::string old = std::string(kDamaged) + std::string(4000, 'x');
    Write(old);
    LoadSettings();
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // The limit holds for each file the process writes, and gtest catches standard error in a
    // file. 160 bytes must therefore hold the complaint, yet be too few for the settings.
    const rlimit small{160, limit.rlim_max};  // room for what is said, not for the file
    // By default this signal ends the process when a write passes the limit. Ignored, it leaves
    // the write to fail with an error, the "File too large" expected below.
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    const std::string said = SaveSaying(&failed);
    // Limit and signal are put back before anything is checked, because they hold for the whole
    // process, including what a failed check prints and the tests that follow.
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, previous);
    EXPECT_TRUE(failed);
    EXPECT_NE(said.find(file + ": File too large"), std::string::npos) << said;
    // Neither a half-written file nor a copy set aside may remain, although the old file is a
    // damaged one that a successful save would have kept.
    EXPECT_EQ(Files(), std::vector<std::string>{"settings.reg"});
    EXPECT_TRUE(Read(file) == old);
}

TEST_F(SettingsFileTest, AnExistingFileKeepsItsModeAndALinkStaysALink) {
    const std::string target = home + "/elsewhere.reg";
    std::ofstream(target) << kDamaged;
    // 0640 is not the 0600 a new file gets, so the check below can tell a kept mode from a fresh
    // one.
    chmod(target.c_str(), 0640);
    mkdir((home + "/glyphrain").c_str(), 0700);
    ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
    LoadSettings();
    EXPECT_EQ(settings.Density, 7);
    settings.Density = 9;
    bool failed = true;
    SaveSaying(&failed);
    EXPECT_FALSE(failed);
    struct stat info {};
    // lstat looks at the link and the stat after it at the file it leads to, so the two calls
    // check different things through the same path.
    ASSERT_EQ(lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_NE(Read(target).find("\"Density\"=dword:00000009"), std::string::npos);
    ResetSettings();
    LoadSettings();
    EXPECT_EQ(settings.Density, 9);
    // The damaged original is kept beside the file the link leads to.
    DIR* dir = opendir(home.c_str());
    int kept = 0;
    // The copy lies in home, where Files does not look and TearDown would not remove it, so it is
    // counted and deleted here. One left behind would keep home from being removed.
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind("elsewhere.reg.unreadable-", 0) == 0) {
            EXPECT_EQ(Read(home + "/" + name), kDamaged);
            unlink((home + "/" + name).c_str());
            ++kept;
        }
    }
    closedir(dir);
    EXPECT_EQ(kept, 1);
}

// The same file without the bad line. A save has nothing to set aside from it, so one file in the
// folder is the right count afterwards.
constexpr char kValid[] =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_CURRENT_USER\\Software\\Brixo\\Glyphrain Screen Saver]\n"
    "\"Density\"=dword:00000007\n";

constexpr uid_t kOrdinary = 65534;  // nobody: an account that is not the writer

// What a file is: its bytes, inode, owner and mode, to see that nothing changed it.
struct FileFacts {
    std::string bytes;
    ino_t inode = 0;
    uid_t owner = 0;
    mode_t mode = 0;
    bool operator==(const FileFacts&) const = default;
};

// Owner, mode and inode are those of the path itself, while the bytes are read through a link if
// it is one. A missing file leaves zeros and no bytes, so two looks at a missing file are equal.
FileFacts Facts(const std::string& path) {
    FileFacts facts;
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0) {
        facts.inode = info.st_ino;
        facts.owner = info.st_uid;
        facts.mode = info.st_mode;
    }
    std::ifstream in(path, std::ios::binary);
    facts.bytes.assign(std::istreambuf_iterator<char>(in), {});
    return facts;
}

// As Files, but for any folder: names with a leading dot are left out, and a missing folder gives
// an empty list.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') {
                names.emplace_back(entry->d_name);
            }
        }
        closedir(dir);
    }
    return names;
}

// Root with another user's configuration folder (sudo keeping HOME) follows no link that user
// could have made, symbolic or hard, to a file only root may write: nothing is read through
// it, the save refuses with the reason, and nothing changes anywhere.
TEST_F(SettingsFileTest, RootInAnotherUsersFolderFollowsNoLink) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "Not run: needs root, to write as root into another account's folder";
    }
    char pattern[] = "/tmp/glyphrain-rootonly-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string rootOnly = pattern;  // 0700, root's
    // It has the name of the settings file, so that a glyphrain folder which is really a link to
    // rootOnly leads straight to it.
    const std::string victim = rootOnly + "/settings.reg";
    struct Case {
        const char* what;
        void (*make)(const std::string& home, const std::string& file, const std::string& victim);
        const char* link;  // below home: the link the reason names
    };
    const Case cases[] = {
        {"settings.reg a symbolic link",
         [](const std::string&, const std::string& file, const std::string& victim) {
             ASSERT_EQ(symlink(victim.c_str(), file.c_str()), 0);
         },
         "/glyphrain/settings.reg"},
        {"settings.reg a hard link",
         [](const std::string&, const std::string& file, const std::string& victim) {
             ASSERT_EQ(link(victim.c_str(), file.c_str()), 0);
         },
         "/glyphrain/settings.reg"},
        {"the folder a symbolic link",
         [](const std::string& home, const std::string&, const std::string& victim) {
             // The loop has just made the real folder, still empty; it must go before a link can
             // take its name.
             ASSERT_EQ(rmdir((home + "/glyphrain").c_str()), 0);
             const std::string folder = victim.substr(0, victim.rfind('/'));
             ASSERT_EQ(symlink(folder.c_str(), (home + "/glyphrain").c_str()), 0);
         },
         "/glyphrain"},
        // Root's own folder, but one anybody may write, as /tmp: the kernel follows no other
        // user's link there, and nor does the save.
        {"another user's link in a shared folder",
         [](const std::string& home, const std::string&, const std::string& victim) {
             ASSERT_EQ(chown(home.c_str(), 0, 0), 0);
             ASSERT_EQ(chmod(home.c_str(), 01777), 0);
             ASSERT_EQ(rmdir((home + "/glyphrain").c_str()), 0);
             const std::string folder = victim.substr(0, victim.rfind('/'));
             ASSERT_EQ(symlink(folder.c_str(), (home + "/glyphrain").c_str()), 0);
             // Root made the link, so it would count as root's own. lchown changes the owner of
             // the link itself, where chown would hand over the folder it leads to.
             ASSERT_EQ(lchown((home + "/glyphrain").c_str(), kOrdinary, kOrdinary), 0);
         },
         "/glyphrain"},
    };
    for (const Case& c : cases) {
        std::ofstream(victim, std::ios::binary) << kValid;
        chmod(victim.c_str(), 0600);
        mkdir((home + "/glyphrain").c_str(), 0700);
        // The folders go to the other account before the case is built, because the shared-folder
        // case takes home back for root and that must be the last word.
        ASSERT_EQ(chown(home.c_str(), kOrdinary, kOrdinary), 0);
        ASSERT_EQ(chown((home + "/glyphrain").c_str(), kOrdinary, kOrdinary), 0);
        c.make(home, file, victim);
        const FileFacts before = Facts(victim);
        ResetSettings();
        LoadSettings();
        // The file behind the link holds Density 7, so 32 means that nothing came through it.
        EXPECT_EQ(settings.Density, 32) << c.what << ": read through the link";
        settings.Density = 9;
        bool failed = false;
        const std::string said = SaveSaying(&failed);
        EXPECT_TRUE(failed) << c.what;
        EXPECT_NE(said.find(home + c.link + " is a link that another user may have made"),
                  std::string::npos)
            << c.what << ": " << said;
        EXPECT_TRUE(Facts(victim) == before) << c.what << ": the file only root may write changed";
        // A copy set aside or a temporary file would show up here, beside the file that only root
        // may write.
        EXPECT_EQ(Names(rootOnly), std::vector<std::string>{"settings.reg"}) << c.what;
        struct stat info {};
        ASSERT_EQ(lstat((home + c.link).c_str(), &info), 0) << c.what;
        // A hard link looks like an ordinary file, so it is known by its count: two names, the
        // victim's and settings.reg.
        EXPECT_TRUE(S_ISLNK(info.st_mode) || info.st_nlink == 2) << c.what << ": link dropped";
        // The order is important. Where the folder is a link, unlinking it first removes just the
        // link; unlinking settings.reg first would go through it and delete the victim. On a real
        // folder the first unlink fails, and the file inside is removed instead.
        if (unlink((home + "/glyphrain").c_str()) != 0) {  // the folder's link, or else its file
            unlink(file.c_str());
        }
        EXPECT_TRUE(Names(home + "/glyphrain").empty()) << c.what;
        rmdir((home + "/glyphrain").c_str());
    }
    unlink(victim.c_str());
    rmdir(rootOnly.c_str());
}

// Root saving into another user's folder leaves what it writes that user's: the file keeps its
// owner, group and mode, a new file and a new folder get the owner of the folder they are made
// in, and the user's own next save still works.
TEST_F(SettingsFileTest, RootKeepsAnotherUsersFileTheirs) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "Not run: needs root, to write as root into another account's folder";
    }
    struct Case {
        const char* what;
        bool existing;
        mode_t mode;  // the file's, before and after
    };
    // 0644 differs from the 0600 of a new file, so the first case shows a kept mode and the second
    // a fresh one. In the second case only home exists, and the save has to make the folder as
    // well.
    const Case cases[] = {{"an existing file", true, 0644}, {"no file, no folder", false, 0600}};
    for (const Case& c : cases) {
        ASSERT_EQ(chown(home.c_str(), kOrdinary, kOrdinary), 0);
        if (c.existing) {
            Write(kValid);
            ASSERT_EQ(chown((home + "/glyphrain").c_str(), kOrdinary, kOrdinary), 0);
            ASSERT_EQ(chown(file.c_str(), kOrdinary, kOrdinary), 0);
            ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        }
        ResetSettings();
        LoadSettings();
        EXPECT_EQ(settings.Density, c.existing ? 7 : 32) << c.what;
        settings.Density = 9;
        bool failed = true;
        const std::string said = SaveSaying(&failed);
        EXPECT_FALSE(failed) << c.what << ": " << said;
        struct stat info {};
        ASSERT_EQ(lstat(file.c_str(), &info), 0) << c.what;
        // Owner and group are checked before AsOrdinaryUser runs, since that hands the folder and
        // the file to the same account itself and would hide a wrong owner.
        EXPECT_EQ(info.st_uid, kOrdinary) << c.what;
        EXPECT_EQ(info.st_gid, kOrdinary) << c.what;
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.what;
        ASSERT_EQ(lstat((home + "/glyphrain").c_str(), &info), 0) << c.what;
        EXPECT_EQ(info.st_uid, kOrdinary) << c.what << ": the folder";
        EXPECT_EQ(Files(), std::vector<std::string>{"settings.reg"}) << c.what;
        AsOrdinaryUser([](const std::string&) {
            LoadSettings();
            EXPECT_EQ(settings.Density, 9);
            settings.Density = 10;
            bool failed = true;
            const std::string said = SaveSaying(&failed);
            EXPECT_FALSE(failed) << said;
        });
        // The child's settings are gone with it, so its save is checked in the file: 10 is 0x0a.
        EXPECT_NE(Read(file).find("\"Density\"=dword:0000000a"), std::string::npos) << c.what;
        unlink(file.c_str());
        rmdir((home + "/glyphrain").c_str());
    }
}

// A link into /proc would have the save replace the program's own standard error or write into
// whatever folder it was started in: the save refuses it, says why and changes nothing.
TEST_F(SettingsFileTest, ALinkIntoProcIsRefused) {
    const std::string logName = home + "/error.log";
    const std::string started = home + "/started-in";
    std::ofstream(logName) << "what the program said\n";
    ASSERT_EQ(mkdir(started.c_str(), 0700), 0);
    // The descriptor must stay open until the last case is done, as its entry under /proc/self/fd
    // exists only that long.
    const int log = open(logName.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(log, 0);
    char cwd[4096] = {};
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // /proc/self/cwd follows the current folder, so the test moves into an empty one of its own
    // where a stray file would be seen. The old folder is remembered to return to, since the
    // change holds for the whole process.
    ASSERT_EQ(chdir(started.c_str()), 0);
    const std::string fd = "/proc/self/fd/" + std::to_string(log);
    const std::string viaDev = "/dev/fd/" + std::to_string(log);
    struct Case {
        const char* what;
        std::string leads;       // settings.reg's link
        const char* configHome;  // else XDG_CONFIG_HOME as set up
    };
    const Case cases[] = {
        {"an open file's descriptor", fd, nullptr},
        {"the descriptor through /dev/fd", viaDev, nullptr},
        {"the folder it was started in", "/proc/self/cwd/settings.reg", nullptr},
        {"a configuration folder in /proc", "", "/proc/self/cwd"},
    };
    for (const Case& c : cases) {
        mkdir((home + "/glyphrain").c_str(), 0700);
        if (!c.leads.empty()) {
            ASSERT_EQ(symlink(c.leads.c_str(), file.c_str()), 0) << c.what;
        }
        if (c.configHome != nullptr) {
            setenv("XDG_CONFIG_HOME", c.configHome, 1);
            // The same folder as /proc/self/cwd/glyphrain. It is made beforehand so that the save
            // has somewhere to write and must refuse because of /proc, not for want of a folder.
            ASSERT_EQ(mkdir((started + "/glyphrain").c_str(), 0700), 0);
        }
        const FileFacts before = Facts(logName);
        ResetSettings();
        LoadSettings();
        settings.Density = 9;
        bool failed = false;
        const std::string said = SaveSaying(&failed);
        EXPECT_TRUE(failed) << c.what;
        EXPECT_NE(said.find("the path leads into /proc"), std::string::npos)
            << c.what << ": " << said;
        EXPECT_TRUE(Facts(logName) == before) << c.what;
        // In the first three cases the folder must have stayed empty. In the last it holds the
        // glyphrain folder made above, which must be empty instead.
        EXPECT_TRUE(Names(started).empty() ||
                    (c.configHome != nullptr && Names(started + "/glyphrain").empty()))
            << c.what << ": written where it started";
        // Put back before the next case, which builds its link under home. The rmdir after it
        // simply fails where no such folder was made.
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        rmdir((started + "/glyphrain").c_str());
        unlink(file.c_str());
    }
    // Back to the old folder before this one is removed, so that later tests do not run in a
    // folder that no longer exists.
    ASSERT_EQ(chdir(cwd), 0);
    close(log);
    unlink(logName.c_str());
    rmdir(started.c_str());
}

// A link that leads nowhere yet names the file to create, through a chain of links, relative
// ones from their own folder; the links stay. What no file can be made at is said, and nothing
// is made anywhere.
TEST_F(SettingsFileTest, ALinkThatLeadsNowhereGetsItsFileAndNoLinkIsDropped) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name below home -> contents
        const char* created;  // below home; null where the save must fail
        const char* said;
    };
    const Case cases[] = {
        {"an absolute link",
         {{"glyphrain/settings.reg", "$/dotfiles/glyphrain.reg"}},
         "dotfiles/glyphrain.reg",
         nullptr},
        {"a chain of relative links",
         {{"glyphrain/settings.reg", "../dotfiles/next"}, {"dotfiles/next", "end.reg"}},
         "dotfiles/end.reg",
         nullptr},
        {"a loop",
         {{"glyphrain/settings.reg", "../dotfiles/next"},
          {"dotfiles/next", "../glyphrain/settings.reg"}},
         nullptr,
         "Too many levels of symbolic links"},
        {"a folder that is not there",
         {{"glyphrain/settings.reg", "$/missing/settings.reg"}},
         nullptr,
         "/missing/settings.reg: No such file or directory"},
        {"a folder's name",
         {{"glyphrain/settings.reg", "$/dotfiles/new/"}},
         nullptr,
         "Is a directory"},
    };
    for (const Case& c : cases) {
        mkdir((home + "/glyphrain").c_str(), 0700);
        mkdir((home + "/dotfiles").c_str(), 0700);
        for (const auto& [name, contents] : c.links) {
            // A leading $ in the table stands for home, whose name is known only at run time.
            // Anything else goes into the link as it is, so "../dotfiles/next" is taken from the
            // folder the link lies in.
            const std::string leads = contents[0] == '$' ? home + contents.substr(1) : contents;
            ASSERT_EQ(symlink(leads.c_str(), (home + "/" + name).c_str()), 0) << c.what;
        }
        ResetSettings();
        alarm(20);  // a loop followed for ever ends the test
        LoadSettings();
        settings.Density = 9;
        bool failed = c.created == nullptr;
        const std::string said = SaveSaying(&failed);
        alarm(0);
        EXPECT_EQ(failed, c.created == nullptr) << c.what << ": " << said;
        for (const auto& [name, contents] : c.links) {
            struct stat info {};
            EXPECT_TRUE(lstat((home + "/" + name).c_str(), &info) == 0 && S_ISLNK(info.st_mode))
                << c.what << ": " << name << " is no longer a link";
        }
        if (c.created != nullptr) {
            EXPECT_NE(Read(home + "/" + c.created).find("\"Density\"=dword:00000009"),
                      std::string::npos)
                << c.what;
            ResetSettings();
            LoadSettings();
            EXPECT_EQ(settings.Density, 9) << c.what;
            unlink((home + "/" + c.created).c_str());
        } else {
            EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
        }
        struct stat info {};
        // A save that has to fail must not make the missing folders on its way either.
        EXPECT_NE(stat((home + "/missing").c_str(), &info), 0) << c.what;
        EXPECT_NE(stat((home + "/dotfiles/new").c_str(), &info), 0) << c.what;
        for (const auto& [name, contents] : c.links) {
            unlink((home + "/" + name).c_str());
        }
        EXPECT_EQ(Files().size(), 0u) << c.what;
        rmdir((home + "/dotfiles").c_str());
        // rmdir fails while anything is left in the folder, so finding it still there means that a
        // stray file, such as a temporary one, was left beside the target.
        EXPECT_NE(stat((home + "/dotfiles").c_str(), &info), 0) << c.what << ": left in dotfiles";
    }
}

// Whatever is written is read back: a line that ends in a backslash goes on over the next one
// only where hex data does, and the file's last line announces no next one.
TEST(SettingsFileFormat, WhatIsWrittenReadsBack) {
    const char* const files[] = {
        "Windows Registry Editor Version 5.00\n"
        "[HKEY_CURRENT_USER\\Software\\Brixo\\Glyphrain Screen Saver]\n\"\"=hex:;\\",
        "Windows Registry Editor Version 5.00\n"
        "[HKEY_CURRENT_USER\\Software\\Brixo\\Glyphrain Screen Saver]\n\"x\"=hex:01\\",
    };
    const std::string key = std::string("HKEY_CURRENT_USER\\") + kKey;
    for (const char* text : files) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
        regfile::Document document = regfile::Parse(bytes, std::strlen(text));
        const regfile::Value* before = regfile::Find(document, key, "x");
        // The data is copied out before Set changes the document, because the pointer leads into
        // it.
        const std::vector<std::uint8_t> x =
            before != nullptr ? before->data : std::vector<std::uint8_t>{};
        regfile::Value value;
        value.name = "Messages";
        value.type = platform::kValueMultiString;
        // One text as UTF-16: 41 00 for the A, 00 00 for its end and 00 00 for the end of the
        // list.
        value.data = {'A', 0, 0, 0, 0, 0};
        // Both files end in a backslash with no line behind it. Were that written back unchanged,
        // a value added after it would be taken as the rest of the hex data and lost.
        regfile::Set(document, key, value);
        const std::vector<std::uint8_t> written = regfile::Serialize(document);
        const regfile::Document again = regfile::Parse(written.data(), written.size());
        const regfile::Value* back = regfile::Find(again, key, "Messages");
        ASSERT_NE(back, nullptr) << text;
        EXPECT_TRUE(back->data == value.data) << text;
        const regfile::Value* xBack = regfile::Find(again, key, "x");
        // If x is found again, its data must be the same as before; it may be missing only where
        // the first parse did not find it either.
        EXPECT_TRUE(xBack != nullptr ? xBack->data == x : before == nullptr) << text;
    }
}

// Queries are answered as the registry answers a narrow query: sizes, "more data", the NUL.
TEST_F(SettingsFileTest, QueriesAnswerAsTheRegistry) {
    Write(
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Brixo\\Glyphrain Screen Saver]\n"
        "\"Eight\"=hex(4):01,02,03,04,05,06,07,08\n"
        "\"Text\"=\"abc\"\n"
        "\"NoNul\"=hex(1):61,00,62,00\n"
        "\"Gone\"=dword:1\n"
        "\"Gone\"=-\n");
    platform::RegistryKey key{};
    ASSERT_EQ(platform::OpenUserKey(kKey, platform::KeyAccess::Read, &key),
              platform::kRegistrySuccess);
    std::uint8_t buffer[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    // The size goes in as the room in the buffer and comes back as the length of the data. With 4
    // for eight bytes the answer is "more data" and 8, and it has to be set again before each
    // query.
    std::uint32_t size = 4;
    EXPECT_EQ(platform::QueryValue(key, "Eight", nullptr, buffer, &size),
              platform::kRegistryMoreData);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(buffer[0], 0xAA);  // untouched
    size = 8;
    EXPECT_EQ(platform::QueryValue(key, "text", nullptr, buffer, &size),
              platform::kRegistrySuccess);
    // Three letters and the NUL in narrow characters, not the eight bytes the same text takes in
    // UTF-16. The name is asked for in lower case, which must not matter.
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "abc");
    size = 8;
    // The buffer is filled with another byte first, so the zero found at index 2 can only have
    // been written by the query. The stored data is "ab" without an end, two narrow bytes, and the
    // size says just that.
    std::memset(buffer, 0xAA, sizeof buffer);
    EXPECT_EQ(platform::QueryValue(key, "NoNul", nullptr, buffer, &size),
              platform::kRegistrySuccess);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(buffer[2], 0);  // a NUL behind it, which the size leaves out
    size = 8;
    // The file gives the value first and then takes it away with a minus sign; the later line
    // wins.
    EXPECT_EQ(platform::QueryValue(key, "Gone", nullptr, buffer, &size),
              platform::kRegistryNotFound);
    // The key was opened for reading only, so the write is refused. The 2 is the length of "x"
    // with its NUL.
    EXPECT_EQ(platform::SetValue(key, "Text", platform::kValueString,
                                 reinterpret_cast<const std::uint8_t*>("x"), 2),
              platform::kRegistryAccessDenied);
    platform::CloseKey(key);
}

}  // namespace
