// The Linux command line: hack options, Windows switches and what is refused.
#include "platform/unix/linux_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using unixshared::LaunchMode;

// Runs ParseOptions on args with a program name put in front, because parsing starts at argv[1].
// The vector comes by value, so the insertion leaves the caller's table row as it was. No null
// pointer follows the last argument, unlike in main's argv, so the parser has to stop by argc. A
// null hostWindow stands for an unset XSCREENSAVER_WINDOW.
unixshared::LaunchPlan Parse(std::vector<const char*> args, const char* hostWindow = nullptr) {
    args.insert(args.begin(), "glyphrain");
    return unixshared::ParseOptions(static_cast<int>(args.size()), args.data(), hostWindow);
}

// Each row checks four fields of the plan, not just the mode, so it also pins what an option must
// leave alone: "-settings" still has the command line "/s", no window and no root.
TEST(LinuxOptions, MapsEachStartToItsMode) {
    struct Case {
        std::vector<const char*> args;
        const char* hostWindow;
        LaunchMode mode;
        // The switch as typed, case and dash kept, with a separate argument joined on by one
        // space: "/c:" and "1234" give "/c: 1234". Without a switch it stays at the default "/s".
        const char* commandLine;
        // 0 where no window is used, even if the host names one: "/s" and -terminal both ignore
        // the host's 12345. An explicit -window-id wins over the host's, so 0x40000A is expected
        // beside "77".
        std::uint32_t windowId;
        bool root;
    };
    // Some rows pin how options combine: -version after -root sets the mode but leaves root true,
    // and --root with a host window keeps both the flag and the id.
    const Case cases[] = {
        {{}, nullptr, LaunchMode::Windows, "/s", 0, false},
        {{"/s"}, nullptr, LaunchMode::Windows, "/s", 0, false},
        {{"-S"}, nullptr, LaunchMode::Windows, "-S", 0, false},
        {{"/c:1234"}, nullptr, LaunchMode::Windows, "/c:1234", 0, false},
        {{"/p", "987"}, nullptr, LaunchMode::Windows, "/p 987", 0, false},
        {{"-c1234"}, nullptr, LaunchMode::Windows, "-c1234", 0, false},
        {{"-a"}, nullptr, LaunchMode::Windows, "-a", 0, false},
        {{"/P"}, nullptr, LaunchMode::Windows, "/P", 0, false},
        {{"-A:77"}, nullptr, LaunchMode::Windows, "-A:77", 0, false},
        {{"/c:", "1234"}, nullptr, LaunchMode::Windows, "/c: 1234", 0, false},
        {{"--version"}, nullptr, LaunchMode::Version, "/s", 0, false},
        {{"-root", "-version"}, nullptr, LaunchMode::Version, "/s", 0, true},
        {{"-root"}, nullptr, LaunchMode::Hosted, "/s", 0, true},
        {{"--root"}, "0x2a00005", LaunchMode::Hosted, "/s", 0x2a00005, true},
        {{"-window-id", "4194311"}, nullptr, LaunchMode::Hosted, "/s", 4194311, false},
        {{"-window-id", "0x40000A"}, "77", LaunchMode::Hosted, "/s", 0x40000A, false},
        {{}, "12345", LaunchMode::Hosted, "/s", 12345, false},
        {{"/s"}, "12345", LaunchMode::Windows, "/s", 0, false},
        {{"-settings"}, nullptr, LaunchMode::Settings, "/s", 0, false},
        {{"--help"}, nullptr, LaunchMode::Help, "/s", 0, false},
        {{"-h"}, nullptr, LaunchMode::Help, "/s", 0, false},
        {{"-terminal"}, nullptr, LaunchMode::Terminal, "/s", 0, false},
        {{"--terminal", "-speed", "3"}, "12345", LaunchMode::Terminal, "/s", 0, false},
    };
    for (const Case& c : cases) {
        const unixshared::LaunchPlan plan = Parse(c.args, c.hostWindow);
        // Labels a failure with the first argument. The row of a bare start has no element 0 to
        // read, hence the test for empty.
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        // The plan's message is printed too, so a row that unexpectedly ends in Error shows the
        // reason.
        EXPECT_EQ(plan.mode, c.mode) << what << " " << plan.message;
        EXPECT_EQ(plan.windowsCommandLine, c.commandLine) << what;
        EXPECT_EQ(plan.windowId, c.windowId) << what;
        EXPECT_EQ(plan.root, c.root) << what;
    }
}

TEST(LinuxOptions, RefusesWhatItCannotUseWithAMessage) {
    struct Case {
        std::vector<const char*> args;
        const char* hostWindow;
        // A fragment the message must contain. It names the offending text or the rule, so a row
        // refused for a different reason fails.
        const char* says;
    };
    // Several rows sit just past a limit: 0x100000000 is the first id that needs 33 bits, and
    // monitor 64 is one above kMaxMonitorIndex. Monitor 0 is refused because the saver draws that
    // one itself, without -monitor. An option that needs a value takes the next argument even if
    // it looks like an option, so "-idle -root" complains of the time '-root' and not of a missing
    // one.
    const Case cases[] = {
        {{"-foo"}, nullptr, "unknown option '-foo'"},
        {{"-terminal", "-root"}, nullptr, "-terminal cannot be combined"},
        {{"-window-id", "7", "--terminal"}, nullptr, "-terminal cannot be combined"},
        {{"-terminal", "/s"}, nullptr, "-terminal cannot be combined"},
        {{"--s"}, nullptr, "unknown option '--s'"},
        {{"-sx"}, nullptr, "unknown option '-sx'"},
        // Only s, c, p and a are Windows switches here; glyphrain.scr opens its settings for
        // any other.
        {{"-v"}, nullptr, "unknown option '-v'"},
        {{"-V"}, nullptr, "unknown option '-V'"},
        {{"-q"}, nullptr, "unknown option '-q'"},
        {{"-x"}, nullptr, "unknown option '-x'"},
        {{"/x"}, nullptr, "unknown option '/x'"},
        {{"/q:12"}, nullptr, "unknown option '/q:12'"},
        {{"/1"}, nullptr, "unknown option '/1'"},
        {{"//s"}, nullptr, "unexpected argument '//s'"},
        {{"/"}, nullptr, "unexpected argument '/'"},
        {{"-"}, nullptr, "unknown option '-'"},
        {{"/sx"}, nullptr, "unexpected argument '/sx'"},
        {{"hello"}, nullptr, "unexpected argument 'hello'"},
        {{"-window-id"}, nullptr, "needs a value ID"},
        {{"-window-id", "0"}, nullptr, "not '0'"},
        {{"-window-id", "12ab"}, nullptr, "not '12ab'"},
        {{"-window-id", "0x"}, nullptr, "not '0x'"},
        {{"-window-id", "0x100000000"}, nullptr, "not '0x100000000'"},
        {{"-window-id", "-5"}, nullptr, "not '-5'"},
        {{"/s", "/c"}, nullptr, "unexpected argument '/c'"},
        {{"/p", "12", "13"}, nullptr, "unexpected argument '13'"},
        {{"-root", "/s"}, nullptr, "cannot be combined"},
        {{"-wayland", "-root"}, nullptr, "-wayland cannot be combined"},
        {{"-window-id", "5", "-wayland"}, nullptr, "-wayland cannot be combined"},
        {{"-wayland"}, "12345", "-wayland cannot be combined"},
        {{}, "window", "XSCREENSAVER_WINDOW holds no window id"},
        {{"-monitor", "1"}, nullptr, "-monitor needs -window-id"},
        {{"-monitor", "1", "/s"}, nullptr, "-monitor needs -window-id"},
        {{"-window-id", "5", "-monitor", "0"}, nullptr, "from 1 to 63, not '0'"},
        {{"-window-id", "5", "-monitor", "64"}, nullptr, "not '64'"},
        {{"-window-id", "5", "-monitor", "99999999999"}, nullptr, "not '99999999999'"},
        {{"-window-id", "5", "-monitor", "2x"}, nullptr, "not '2x'"},
        {{"-idle"}, nullptr, "needs a value TIME"},
        {{"-idle", "-root"}, nullptr, "not '-root'"},
        {{"-idle", "10", "-root"}, nullptr, "-idle cannot be combined"},
        {{"-idle", "10", "-terminal"}, nullptr, "-idle cannot be combined"},
        {{"/s", "-idle", "10"}, nullptr, "-idle cannot be combined"},
        {{"-color"}, nullptr, "needs a value NAME|#RRGGBB"},
        {{"-color", "teal"}, nullptr, "or #RRGGBB, not 'teal'"},
        {{"-color", "#12345"}, nullptr, "not '#12345'"},
        {{"-color", "#12345G"}, nullptr, "not '#12345G'"},
    };
    for (const Case& c : cases) {
        const unixshared::LaunchPlan plan = Parse(c.args, c.hostWindow);
        EXPECT_EQ(plan.mode, LaunchMode::Error) << c.says;
        // A failure prints the whole message, which shows what was said in place of the fragment.
        EXPECT_NE(plan.message.find(c.says), std::string::npos) << plan.message;
    }
}

TEST(LinuxOptions, GlyphSizeIsAutoOrAScaleFromOneToFourInHalves) {
    struct Case {
        const char* text;
        // Twice the scale, so that half steps stay whole numbers: "1.5" is 3 and "4" is 8. 0 is
        // free to mean auto, since the smallest scale, 1, is already 2.
        std::int32_t halves;  // -1: refused
    };
    // The spelling counts as well as the value: "2.0" is taken but "2.50" is refused, as are
    // "Auto", a decimal comma and a missing leading digit.
    const Case cases[] = {
        {"auto", 0},  {"1", 2},      {"1.5", 3},   {"2", 4},    {"2.0", 4},  {"3.5", 7},  {"4", 8},
        {"4.0", 8},   {"0", -1},     {"0.5", -1},  {"4.5", -1}, {"5", -1},   {"1.2", -1}, {"", -1},
        {"Auto", -1}, {"auto2", -1}, {"2.50", -1}, {"-1", -1},  {"1,5", -1}, {".5", -1},
    };
    for (const Case& c : cases) {
        // With -root an accepted size ends in Hosted, which sets it apart from both Error and the
        // default Windows mode.
        const unixshared::LaunchPlan plan = Parse({"-root", "-glyph-size", c.text});
        // kNumericSettings holds pointers, so the setting is found by its address. Its position
        // there is also its index in the overrides' given and values arrays.
        const std::size_t at =
            static_cast<std::size_t>(std::find(std::begin(kNumericSettings),
                                               std::end(kNumericSettings), &kGlyphSizeSetting) -
                                     std::begin(kNumericSettings));
        // std::find returns the end when the setting is not in the table; stopping here keeps that
        // position from being used as an index below.
        ASSERT_LT(at, std::size(kNumericSettings));
        if (c.halves < 0) {
            EXPECT_EQ(plan.mode, LaunchMode::Error) << c.text;
            EXPECT_NE(plan.message.find("-glyph-size needs auto or a size from 1 to 4"),
                      std::string::npos)
                << plan.message;
            continue;
        }
        EXPECT_EQ(plan.mode, LaunchMode::Hosted) << c.text;
        // The flag is checked apart from the value, because auto is stored as 0 and a 0 alone
        // would not show that the option was taken.
        EXPECT_TRUE(plan.overrides.given[at]) << c.text;
        EXPECT_EQ(plan.overrides.values[at], c.halves) << c.text;
    }
}

TEST(LinuxOptions, ColourAndClockAreForThisRun) {
    const unixshared::LaunchPlan plan = Parse({"-root", "-color", "Red", "-clock"});
    EXPECT_EQ(plan.mode, LaunchMode::Hosted) << plan.message;
    SettingOverrides expected;
    // Colours are packed as 0x00BBGGRR, so this is red FF with green and blue 28.
    ASSERT_TRUE(OverrideSetting(expected, kRainColorSetting, 0x002828FF));
    ASSERT_TRUE(OverrideSetting(expected, kShowClockSetting, 1));
    // Comparing the whole arrays, not just the two settings, also catches a parse that touches any
    // other setting.
    EXPECT_TRUE(std::equal(std::begin(plan.overrides.given), std::end(plan.overrides.given),
                           std::begin(expected.given)));
    EXPECT_TRUE(std::equal(std::begin(plan.overrides.values), std::end(plan.overrides.values),
                           std::begin(expected.values)));
    // The later of -clock and -no-clock wins, and neither they nor the colour change the mode:
    // without -root or a window the plan stays Windows.
    const unixshared::LaunchPlan hex = Parse({"-color", "#ff8000", "-clock", "-no-clock"});
    EXPECT_EQ(hex.mode, LaunchMode::Windows) << hex.message;
    SettingOverrides hexExpected;
    // #ff8000 has its bytes turned round: red FF goes to the low byte, green 80 stays in the
    // middle and blue 00 goes on top.
    ASSERT_TRUE(OverrideSetting(hexExpected, kRainColorSetting, 0x000080FF));
    ASSERT_TRUE(OverrideSetting(hexExpected, kShowClockSetting, 0));
    EXPECT_TRUE(std::equal(std::begin(hex.overrides.values), std::end(hex.overrides.values),
                           std::begin(hexExpected.values)));
}

TEST(LinuxOptions, IdleTimeIsMinutesOrSecondsMinutesOrHoursUpToADay) {
    struct Case {
        const char* text;
        // 0 can mark a refusal because an idle time of zero is itself refused.
        std::uint32_t seconds;  // 0: refused
    };
    // The limit is tried in each unit: 1440 minutes, 86400s and 24h are all 86400 seconds and
    // pass, while 1441 minutes, 86401s and 25h are refused. The twenty-digit numbers do not fit in
    // 64 bits, so an overflow must not wrap round into an accepted time.
    const Case cases[] = {
        {"10", 600},
        {"30s", 30},
        {"1s", 1},
        {"1440", 86400},
        {"86400s", 86400},
        {"5m", 300},
        {"1440m", 86400},
        {"1h", 3600},
        {"24h", 86400},
        {"007s", 7},
        {"0", 0},
        {"0s", 0},
        {"0h", 0},
        {"1441", 0},
        {"86401s", 0},
        {"1441m", 0},
        {"25h", 0},
        {"", 0},
        {"s", 0},
        {"m", 0},
        {"h", 0},
        {"5 s", 0},
        {"-5", 0},
        {"10ss", 0},
        {"5M", 0},
        {"5d", 0},
        {"1h30m", 0},
        {"99999999999999999999", 0},
        {"99999999999999999999h", 0},
    };
    for (const Case& c : cases) {
        // A value that no row expects: a refused text must leave the caller's variable untouched,
        // so 12345 has to survive.
        std::uint32_t seconds = 12345;
        EXPECT_EQ(unixshared::ParseIdleTime(c.text, &seconds), c.seconds != 0) << c.text;
        EXPECT_EQ(seconds, c.seconds != 0 ? c.seconds : 12345) << c.text;
    }
    // The starter's plan: the saver's own options beside it, a host's window ignored.
    const unixshared::LaunchPlan plan = Parse({"-idle", "30s", "-speed", "3", "-x11"}, "0x2a00005");
    EXPECT_EQ(plan.mode, LaunchMode::Idle);
    EXPECT_EQ(plan.idleSeconds, 30u);
    EXPECT_EQ(plan.server, unixshared::DisplayServer::X11);
    // The runs it starts get every option but its own, a value spelt -idle among them.
    EXPECT_EQ(Parse({"-idle", "2s", "-message", "-idle", "-speed", "3"}).optionArguments,
              (std::vector<std::string>{"-message", "-idle", "-speed", "3"}));
    // Here the first -idle is the value of -message and stays, while the later --idle goes
    // together with its 5m. What is dropped depends on the argument's role, not its spelling.
    EXPECT_EQ(Parse({"-speed", "3", "-message", "-idle", "--idle", "5m"}).optionArguments,
              (std::vector<std::string>{"-speed", "3", "-message", "-idle"}));
}

TEST(LinuxOptions, KeepsTheOptionsAsGivenForTheRunsOfOtherMonitors) {
    // Each option with its value, even one shaped like a switch; the Windows switch itself not.
    const unixshared::LaunchPlan plan =
        Parse({"-speed", "3", "/s", "-message", "/c", "-bold", "-display", ":5"});
    EXPECT_EQ(plan.mode, LaunchMode::Windows) << plan.message;
    // "/s" is missing from the middle of the list, while "/c" stays because it is the text of
    // -message. The order is otherwise as given.
    EXPECT_EQ(plan.optionArguments, (std::vector<std::string>{"-speed", "3", "-message", "/c",
                                                              "-bold", "-display", ":5"}));
    const unixshared::LaunchPlan run = Parse({"-window-id", "0x2a", "-monitor", "3"});
    EXPECT_EQ(run.mode, LaunchMode::Hosted) << run.message;
    EXPECT_EQ(run.monitor, 3);
    // A window from the host's variable satisfies -monitor as well as -window-id does; 63 is the
    // highest number accepted.
    EXPECT_EQ(Parse({"-monitor", "63"}, "0x2a").monitor, 63);
    EXPECT_EQ(Parse({"-root"}).monitor, 0);
}

TEST(LinuxOptions, HelpListsEveryOptionAndSwitch) {
    const std::string help = unixshared::HelpText();
    // Options that take a value are looked for together with its placeholder, so the help must
    // show both side by side.
    for (const char* item :
         {"-root", "-window-id ID", "-display NAME", "-x11", "-wayland", "-settings", "--help",
          "-version", "-color NAME|#RRGGBB", "-clock", "/s", "/c", "/p N", "/a",
          "XSCREENSAVER_WINDOW", "WAYLAND_DISPLAY", "settings.reg"}) {
        EXPECT_NE(help.find(item), std::string::npos) << item;
    }
}

// A text for one run is cut to its slot on a whole UTF-8 character, as the stored ones are.
TEST(LinuxOptions, MessageIsCutOnAWholeCharacter) {
    std::string zhe = "AB";  // and 70 Cyrillic Zhe: 72 characters
    for (int i = 0; i < 70; ++i) {
        // One Zhe, two bytes in UTF-8, so a cut by bytes could fall inside a character. The full
        // text is 2 + 70 * 2 = 142 bytes.
        zhe += "\xD0\x96";
    }
    // A repeated -message adds another text instead of replacing the first. In the second, neither
    // E9 byte begins a valid UTF-8 sequence: one is followed by a plain t, the other by the end.
    const unixshared::LaunchPlan plan = Parse({"-message", zhe.c_str(), "-message", "\xE9t\xE9"});
    // An assertion that stops the test, since both texts are read below.
    ASSERT_EQ(plan.overrides.messages.count, 2) << plan.message;
    // "AB" and 61 whole Zhe, 2 + 122 = 124 bytes, with no lone D0 byte left at the end.
    EXPECT_EQ(std::string(plan.overrides.messages.texts[0]), zhe.substr(0, 2 + 61 * 2));
    EXPECT_STREQ(plan.overrides.messages.texts[1], "\xE9t\xE9");  // a Latin-1 text as it came
}

}  // namespace
