// The Linux command line. Hack options come from one table (add a row to add an option); the
// Windows switches that exist ("/s", "-S", "/c:1234", "/p 987", "/a") are handed to the same
// grammar and dispatch as on Windows, and any other switch is refused as an unknown option.
#include "platform/unix/linux_options.h"

#include <cstring>

#include "platform/unix/translation.h"
#include "render/rain_colour.h"

namespace unixshared {

namespace {

// Applies an option to the plan; false with *error set when its value is wrong.
using Apply = bool (*)(LaunchPlan& plan, const char* value, std::string* error);

// One row serves both the parser and the help text. ParseOptions takes a value from the command
// line only when valueName is set; otherwise apply receives null, which is why the functions for
// plain flags ignore that parameter.
struct OptionSpec {
    const char* name;       // matched with one or two leading hyphens
    const char* valueName;  // null when the option takes no value
    Apply apply;
    const char* help;
};

// The window id stays 0 here. ParseOptions fills it afterwards from the host's variable if that is
// set, so Hosted mode with id 0 is what remains for the root window.
bool ApplyRoot(LaunchPlan& plan, const char*, std::string*) {
    plan.root = true;
    plan.mode = LaunchMode::Hosted;
    return true;
}

bool ApplyWindowId(LaunchPlan& plan, const char* value, std::string* error) {
    // ParseWindowId refuses 0, so an id given here is distinct from "none given", and ParseOptions
    // then leaves the host's variable unread.
    if (!ParseWindowId(value, &plan.windowId)) {
        *error =
            Format(_("-window-id needs a window id, decimal or 0x hexadecimal, not '%s'"), value);
        return false;
    }
    plan.mode = LaunchMode::Hosted;
    return true;
}

bool ApplyMonitor(LaunchPlan& plan, const char* value, std::string* error) {
    std::int32_t number = 0;
    const char* p = value;
    // The loop stops as soon as the number passes the maximum, so a long run of digits cannot
    // overflow. The test below refuses it either way: by the number, or by the digits left unread.
    for (; *p >= '0' && *p <= '9' && number < kMaxMonitorIndex + 1; ++p) {
        number = number * 10 + (*p - '0');
    }
    if (*value == '\0' || *p != '\0' || number < 1 || number > kMaxMonitorIndex) {
        *error = Format(_("-monitor needs a monitor number from 1 to %d, not '%s'"),
                        static_cast<int>(kMaxMonitorIndex), value);
        return false;
    }
    plan.monitor = number;
    return true;
}

bool ApplyDisplay(LaunchPlan& plan, const char* value, std::string*) {
    plan.displayName = value;
    // An explicit server choice wins in either order: "-display :3 -wayland" ends on Wayland
    // through ApplyServer, and "-wayland -display :3" does too, because the server is no longer
    // Chosen here.
    if (plan.server == DisplayServer::Chosen) {
        plan.server = DisplayServer::X11;  // an X display named is an X display meant
    }
    return true;
}

// The server is a template argument so that each instance has the plain Apply signature the table
// needs. The last of -x11 and -wayland on the command line wins.
template <DisplayServer server>
bool ApplyServer(LaunchPlan& plan, const char*, std::string*) {
    plan.server = server;
    return true;
}

// An option that sets a numeric setting for one run, and the setting.
struct NumberOption {
    // Used only in the error message, so it must be spelt like the name in the option's table row.
    const char* name;
    const NumericSetting* setting;
};

inline constexpr NumberOption kSpeedOption{"speed", &kGlyphrainSpeedSetting};
inline constexpr NumberOption kDensityOption{"density", &kDensitySetting};
inline constexpr NumberOption kMessageSpeedOption{"message-speed", &kMessageSpeedSetting};
inline constexpr NumberOption kFontSizeOption{"font-size", &kFontSizeSetting};

// A whole number in the setting's range, in decimal digits only.
template <const NumberOption& option>
bool ApplyNumber(LaunchPlan& plan, const char* value, std::string* error) {
    // Sixty-four bits leave room for the one step past the 32-bit limit: at most 2147483647 * 10 +
    // 9 before the loop condition stops it. For 99999999999 it stops at 9999999999 with a digit
    // unread, and the value is refused.
    std::int64_t number = 0;
    const char* p = value;
    for (; *p >= '0' && *p <= '9' && number <= 0x7FFFFFFF; ++p) {
        number = number * 10 + (*p - '0');
    }
    // The order matters: the number is narrowed to 32 bits only after the limit test has passed. A
    // false from OverrideSetting gives the same message as malformed text, with the setting's
    // range in it.
    if (*value == '\0' || *p != '\0' || number > 0x7FFFFFFF ||
        !OverrideSetting(plan.overrides, *option.setting, static_cast<std::int32_t>(number))) {
        *error = Format(_("-%s needs a whole number from %d to %d, not '%s'"), option.name,
                        static_cast<int>(option.setting->minimum),
                        static_cast<int>(option.setting->maximum), value);
        return false;
    }
    return true;
}

// No error text is set here, so a table row must use a value that its setting accepts; otherwise
// the user would see an empty message.
template <const NumericSetting& setting, std::int32_t value>
bool ApplyFlag(LaunchPlan& plan, const char*, std::string*) {
    return OverrideSetting(plan.overrides, setting, value);
}

// auto, or a scale from 1 to 4 in steps of one half: 1, 1.5, 2 ... 4 (a ".0" allowed).
bool ApplyGlyphSize(LaunchPlan& plan, const char* value, std::string* error) {
    const std::string text = value;
    // -1 marks text that was not understood, since 0 already means auto. Sizes are stored as a
    // count of halves: "1" gives 2, "1.5" gives 3 and "4.0" gives 8.
    std::int32_t halves = -1;
    if (text == "auto") {
        halves = 0;
    } else if (text.size() == 1 ||
               (text.size() == 3 && text[1] == '.' && (text[2] == '0' || text[2] == '5'))) {
        if (text[0] >= '1' && text[0] <= '4') {
            // "4.5" also has the right shape and comes out as 9, so whether it is accepted is
            // decided by OverrideSetting below.
            halves = (text[0] - '0') * 2 + (text.size() == 3 && text[2] == '5' ? 1 : 0);
        }
    }
    if (halves < 0 || !OverrideSetting(plan.overrides, kGlyphSizeSetting, halves)) {
        *error = Format(_("-glyph-size needs auto or a size from 1 to 4 in steps of 0.5, not '%s'"),
                        value);
        return false;
    }
    return true;
}

bool ApplyMessage(LaunchPlan& plan, const char* value, std::string* error) {
    // Each -message on the command line makes one call, and a false result is reported as too many
    // of them.
    if (!OverrideMessage(plan.overrides, value)) {
        *error = _("-message is given more than 16 times");
        return false;
    }
    return true;
}

bool ApplyColour(LaunchPlan& plan, const char* value, std::string* error) {
    std::int32_t colour = 0;
    // The colour is used only if the parse succeeded. A failure of either step gives the same
    // message, which lists the accepted names, so a new name has to be added there and in the help
    // row too.
    if (!ParseRainColour(value, &colour) ||
        !OverrideSetting(plan.overrides, kRainColorSetting, colour)) {
        *error = Format(_("-color needs green, blue, red, amber, white, cyan, purple, pink or "
                          "#RRGGBB, not '%s'"),
                        value);
        return false;
    }
    return true;
}

bool ApplySettings(LaunchPlan& plan, const char*, std::string*) {
    // The mode is a single field, so among options that set it the last one counts: "-settings
    // -version" prints the version.
    plan.mode = LaunchMode::Settings;
    return true;
}

bool ApplyTerminal(LaunchPlan& plan, const char*, std::string*) {
    // Kept as a flag beside the mode, so that a later -root cannot overwrite it and ParseOptions
    // can refuse the pair in either order.
    plan.terminal = true;
    return true;
}

bool ApplyIdle(LaunchPlan& plan, const char* value, std::string* error) {
    // ParseIdleTime refuses zero, which lets ParseOptions read a nonzero idleSeconds as "-idle was
    // given".
    if (!ParseIdleTime(value, &plan.idleSeconds)) {
        *error = Format(_("-idle needs minutes, or a number followed by s, m or h (10, 30s, 5m, "
                          "1h), from 1s to a day, not '%s'"),
                        value);
        return false;
    }
    return true;
}

bool ApplyHelp(LaunchPlan& plan, const char*, std::string*) {
    plan.mode = LaunchMode::Help;
    return true;
}

bool ApplyVersion(LaunchPlan& plan, const char*, std::string*) {
    plan.mode = LaunchMode::Version;
    return true;
}

// The order of the rows is the order of the help text. Help strings are only marked with N_ here
// and are translated in HelpText when they are shown.
constexpr OptionSpec kOptions[] = {
    {"root", nullptr, ApplyRoot,
     N_("draw into the root window, or into $XSCREENSAVER_WINDOW when the host sets it")},
    {"window-id", "ID", ApplyWindowId, N_("draw into the window ID (decimal or 0x hexadecimal)")},
    {"display", "NAME", ApplyDisplay, N_("the X display to use instead of $DISPLAY")},
    {"monitor", "N", ApplyMonitor,
     N_("with -window-id: the window is monitor N of several, its grid sized from the window")},
    {"x11", nullptr, ApplyServer<DisplayServer::X11>, N_("run on X11 even in a Wayland session")},
    {"wayland", nullptr, ApplyServer<DisplayServer::Wayland>,
     N_("run natively on Wayland (the default when $WAYLAND_DISPLAY\n"
        "names a compositor that answers)")},
    {"speed", "N", ApplyNumber<kSpeedOption>,
     N_("for this run: the time between frames, N x 10 ms (1 to 10)")},
    {"density", "N", ApplyNumber<kDensityOption>, N_("for this run: the rain's density (5 to 50)")},
    {"message-speed", "N", ApplyNumber<kMessageSpeedOption>,
     N_("for this run: how fast messages come and go (50 to 500)")},
    {"font-size", "POINTS", ApplyNumber<kFontSizeOption>,
     N_("for this run: the messages' font size (8 to 30)")},
    {"glyph-size", "auto|N", ApplyGlyphSize,
     N_("for this run: the glyphs' size, auto (the display's scale) or 1 to 4 in steps of 0.5")},
    {"bold", nullptr, ApplyFlag<kFontBoldSetting, 1>, N_("for this run: messages in bold")},
    {"no-bold", nullptr, ApplyFlag<kFontBoldSetting, 0>, N_("for this run: messages not in bold")},
    {"random", nullptr, ApplyFlag<kRandomizeSetting, 1>,
     N_("for this run: messages in random order")},
    {"no-random", nullptr, ApplyFlag<kRandomizeSetting, 0>,
     N_("for this run: messages in list order")},
    {"color", "NAME|#RRGGBB", ApplyColour,
     N_("for this run: the rain's colour, a name (green, blue, red, amber,\n"
        "white, cyan, purple, pink) or #RRGGBB")},
    {"clock", nullptr, ApplyFlag<kShowClockSetting, 1>,
     N_("for this run: the time takes its turn among the messages")},
    {"no-clock", nullptr, ApplyFlag<kShowClockSetting, 0>,
     N_("for this run: no time among the messages")},
    {"message", "TEXT", ApplyMessage,
     N_("for this run: show TEXT instead of the stored messages (up to 16 times)")},
    {"settings", nullptr, ApplySettings, N_("open the settings dialog")},
    {"terminal", nullptr, ApplyTerminal,
     N_("run the saver in this terminal (tmux, GNU screen, the console) until a key")},
    {"idle", "TIME", ApplyIdle,
     N_("start the saver whenever the session has been idle for TIME\n"
        "minutes (or TIME followed by s, m or h: 30s, 5m, 1h), until SIGTERM")},
    {"version", nullptr, ApplyVersion, N_("print the program's name and version")},
    // Last: -h finds it here.
    {"help", nullptr, ApplyHelp, N_("show this help (also -h, --help)")},
};

const OptionSpec* FindOption(const char* arg) {
    if (arg[0] != '-') {
        return nullptr;
    }
    // One or two hyphens are skipped and the rest must match a name in full: there are no
    // abbreviations and no "-speed=5" form. A bare "-" or "--" leaves an empty name, which matches
    // no row.
    const char* name = arg[1] == '-' ? arg + 2 : arg + 1;
    for (const OptionSpec& option : kOptions) {
        if (std::strcmp(name, option.name) == 0) {
            return &option;
        }
    }
    if (std::strcmp(arg, "-h") == 0) {
        // Takes the last row by position, so a row added after help would make -h run that one
        // instead.
        return &kOptions[sizeof kOptions / sizeof kOptions[0] - 1];
    }
    return nullptr;
}

bool AllDigits(const char* text) {
    // Empty text is not a number; without this test the loop would accept it, and an empty
    // argument after "/p" would be taken for a window handle.
    if (*text == '\0') {
        return false;
    }
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') {
            return false;
        }
    }
    return true;
}

// "/" or "-", one character, then at most a colon and digits: the shape of what Windows passes
// ("/s", "/c:1234", "-S", "/p").
bool HasSwitchShape(const char* arg) {
    // Rejecting an empty second character guarantees that arg + 2 is still within the string.
    // Rejecting a second hyphen keeps long options out.
    if ((arg[0] != '/' && arg[0] != '-') || arg[1] == '\0' || arg[1] == '-') {
        return false;
    }
    const char* rest = arg + 2;
    if (*rest == ':') {
        ++rest;
    }
    // Digits may follow with or without the colon, so "/c1234" passes like "/c:1234", and so does
    // "/c:" with nothing behind it.
    return *rest == '\0' || AllDigits(rest);
}

// One of the switches Windows gives a screen saver, s, c, p or a in either case. Unlike
// glyphrain.scr, which opens its settings for any other, nothing else is taken for one here:
// "-v" or "-q" is an unknown option, as a Linux program's user expects.
bool IsWindowsSwitch(const char* arg) {
    // The shape test must come first: strchr also finds the terminating null, so a lone "/" would
    // otherwise count as a switch.
    return HasSwitchShape(arg) && std::strchr("sScCpPaA", arg[1]) != nullptr;
}

LaunchPlan ErrorPlan(std::string message) {
    // Starts from a fresh plan, so nothing from the options already applied reaches the caller
    // along with the error.
    LaunchPlan plan;
    plan.mode = LaunchMode::Error;
    plan.message = std::move(message);
    return plan;
}

}  // namespace

bool ParseIdleTime(const char* text, std::uint32_t* seconds) {
    constexpr std::uint64_t kDay = 24 * 60 * 60;
    std::uint64_t number = 0;
    const char* p = text;
    // The bound is a day's seconds times 60, or 5184000. The number can go one digit beyond it
    // before the loop stops, which still leaves the multiplication by 3600 far from overflowing 64
    // bits.
    for (; *p >= '0' && *p <= '9' && number <= kDay * 60; ++p) {
        number = number * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    std::uint64_t unit = 0;
    // The unit is read only if at most one character follows the digits; "5min" becomes '?' and is
    // refused. p[0] is tested first so that p[1] is not read past the end.
    switch (p[0] == '\0' || p[1] == '\0' ? p[0] : '?') {
    case '\0':
    case 'm':
        unit = 60;
        break;
    case 's':
        unit = 1;
        break;
    case 'h':
        unit = 60 * 60;
        break;
    default:
        return false;
    }
    const std::uint64_t total = number * unit;
    // Both ends are checked in seconds, after the unit is applied: "24h" and "1440" both give
    // 86400 and pass, while "25h" gives 90000 and fails. A unit without digits, such as "m", fails
    // too.
    if (p == text || total == 0 || total > kDay) {
        return false;
    }
    *seconds = static_cast<std::uint32_t>(total);
    return true;
}

bool ParseWindowId(const char* text, std::uint32_t* id) {
    if (text == nullptr) {
        return false;
    }
    // Only the 0x prefix changes the base; a plain leading zero does not mean octal, so "010" is
    // ten.
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* p = hex ? text + 2 : text;
    // Catches both an empty text and a prefix with no digits behind it, "0x".
    if (*p == '\0') {
        return false;
    }
    std::uint64_t value = 0;
    for (; *p != '\0'; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9') {
            digit = *p - '0';
        } else if (hex && *p >= 'a' && *p <= 'f') {
            digit = *p - 'a' + 10;
        } else if (hex && *p >= 'A' && *p <= 'F') {
            digit = *p - 'A' + 10;
        } else {
            return false;
        }
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        // Checked after every digit, so the 64-bit value never grows far enough to wrap, however
        // long the text is. 4294967295 passes and 4294967296 is refused.
        if (value > 0xFFFFFFFFull) {
            return false;
        }
    }
    // Zero is no window in X11, and the plan uses it for "none given".
    if (value == 0) {
        return false;
    }
    *id = static_cast<std::uint32_t>(value);
    return true;
}

// Works in two stages: the loop applies the arguments from left to right and stops at the first
// bad one, then the checks after it settle the mode. Combinations are judged only there, because a
// conflicting option may still follow.
LaunchPlan ParseOptions(int argc, const char* const* argv, const char* hostWindowVariable) {
    LaunchPlan plan;
    bool windowsSwitch = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // The table is searched before the Windows switches, so an argument that matches a row is
        // never read as a switch.
        if (const OptionSpec* option = FindOption(arg)) {
            const char* value = nullptr;
            if (option->valueName != nullptr) {
                if (i + 1 >= argc) {
                    return ErrorPlan(
                        Format(_("option -%s needs a value %s"), option->name, option->valueName));
                }
                // The next argument is the value whatever it looks like: "-message -root" shows
                // the text "-root" and does not select the root window.
                value = argv[++i];
            }
            std::string error;
            if (!option->apply(plan, value, &error)) {
                return ErrorPlan(error);
            }
            if (option->apply == ApplyIdle) {
                continue;  // the idle starter's own: the runs it starts never see it
            }
            // Options are kept as typed and in order, with the value as an entry of its own.
            // Windows switches are not added here; they go into windowsCommandLine.
            plan.optionArguments.push_back(arg);
            if (value != nullptr) {
                plan.optionArguments.push_back(value);
            }
            continue;
        }
        // Only the first switch is accepted. A second one falls through to the errors below.
        if (IsWindowsSwitch(arg) && !windowsSwitch) {
            windowsSwitch = true;
            plan.windowsCommandLine = arg;
            // Windows gives the window handle behind a blank: "/p 987", "/c 1234".
            if (i + 1 < argc && AllDigits(argv[i + 1])) {
                plan.windowsCommandLine += ' ';
                plan.windowsCommandLine += argv[++i];
            }
            continue;
        }
        // Chooses the wording only. "-q" and "/q" are unknown options, while "notes.txt", "/home"
        // or a second "/s" is an unexpected argument.
        if (arg[0] == '-' || (HasSwitchShape(arg) && !IsWindowsSwitch(arg))) {
            return ErrorPlan(Format(_("unknown option '%s'"), arg));
        }
        return ErrorPlan(Format(_("unexpected argument '%s'"), arg));
    }
    // These modes return before the combination checks, so "-monitor 2 -help" still prints the
    // help. The plan keeps the chosen server, which DialogOnWayland needs for "-settings -x11".
    if (plan.mode == LaunchMode::Help || plan.mode == LaunchMode::Version ||
        plan.mode == LaunchMode::Settings) {
        return plan;
    }
    // Tested before -terminal, so giving both is reported as a conflict of -idle. A server choice
    // is not refused and stays in the plan.
    if (plan.idleSeconds != 0) {
        if (windowsSwitch || plan.terminal || plan.mode == LaunchMode::Hosted ||
            plan.monitor != 0) {
            return ErrorPlan(
                _("-idle cannot be combined with -root, -window-id, -monitor, -terminal or a "
                  "Windows switch"));
        }
        plan.mode = LaunchMode::Idle;
        return plan;  // the runs it starts are standalone: a host's window means nothing
    }
    if (plan.terminal) {
        if (windowsSwitch || plan.mode == LaunchMode::Hosted) {
            return ErrorPlan(
                _("-terminal cannot be combined with -root, -window-id or a Windows switch"));
        }
        plan.mode = LaunchMode::Terminal;
        return plan;  // a host's window variable means nothing in a terminal
    }
    // Returns before the host's variable is looked at, so with "/s" the content of
    // XSCREENSAVER_WINDOW has no effect, not even a malformed one.
    if (windowsSwitch) {
        if (plan.mode == LaunchMode::Hosted) {
            return ErrorPlan(_("a Windows switch cannot be combined with -root or -window-id"));
        }
        return plan.monitor != 0 ? ErrorPlan(_("-monitor needs -window-id")) : plan;
    }
    // A host names its window in the environment; -window-id names one explicitly.
    if (plan.windowId == 0 && hostWindowVariable != nullptr && *hostWindowVariable != '\0') {
        // A variable that is set but unreadable is an error, not ignored: the saver would
        // otherwise cover the whole screen when a host wanted it in one window.
        if (!ParseWindowId(hostWindowVariable, &plan.windowId)) {
            return ErrorPlan(
                Format(_("XSCREENSAVER_WINDOW holds no window id: '%s'"), hostWindowVariable));
        }
        plan.mode = LaunchMode::Hosted;
    }
    // Has to follow the step above, since a window from the environment makes the mode Hosted and
    // so satisfies -monitor as well.
    if (plan.monitor != 0 && plan.mode != LaunchMode::Hosted) {
        return ErrorPlan(_("-monitor needs -window-id"));
    }
    // Also depends on the environment step: -wayland alone is accepted, but with
    // XSCREENSAVER_WINDOW set to 12345 the mode has become Hosted and the pair is refused.
    if (plan.mode == LaunchMode::Hosted && plan.server == DisplayServer::Wayland) {
        return ErrorPlan(
            _("-wayland cannot be combined with -root, -window-id or XSCREENSAVER_WINDOW, "
              "which are X11's"));
    }
    return plan;
}

std::string HelpText() {
    // The text is translated in sections, and the blank lines between them are added outside the
    // translated strings, so a translation need not supply them.
    std::string text = _(
        "Usage: glyphrain [OPTION]...\n"
        "Glyphrain screen saver: columns of green glyphs rain down the screen, and now and then\n"
        "one of your messages materialises out of the rain.\n"
        "\n"
        "Without options it covers every monitor, each a screen of its own, until a key, a mouse\n"
        "button or a movement of the mouse ends it. In a window given by a screen-saver host it\n"
        "runs until SIGTERM or SIGINT. In a Wayland session it covers every output natively,\n"
        "above panels where the compositor offers layer-shell surfaces (sway, Hyprland, river).\n"
        "With -terminal, or with no display server but a terminal, it runs in that terminal\n"
        "until a key (glyphrain-terminal, beside glyphrain). With -idle it waits for the\n"
        "session to be idle, runs the saver, and waits again (glyphrain-idle).\n");
    text += "\n";
    text += _("Options:\n");
    // The width of the left column. The Windows and environment sections below are aligned to it
    // by hand, so changing it means changing those texts too.
    constexpr std::size_t kHelpColumn = 23;
    for (const OptionSpec& option : kOptions) {
        std::string left = std::string("  -") + option.name;
        if (option.valueName != nullptr) {
            left += std::string(" ") + option.valueName;
        }
        // "  -root" has 7 characters and gets 16 blanks. An entry of 23 or more gets a single
        // blank, so it never runs into its description.
        if (left.size() < kHelpColumn) {
            left.resize(kHelpColumn, ' ');
        } else {
            left += ' ';
        }
        // A description of several lines continues in its column.
        std::string help;
        // The loop runs over the translated text, so a translation may break its lines in other
        // places than the English and still be indented properly.
        for (const char* c = _(option.help); *c != '\0'; ++c) {
            help += *c;
            if (*c == '\n') {
                help.append(kHelpColumn, ' ');
            }
        }
        text += left + help + "\n";
    }
    text += "\n";
    // Written by hand, not built from a table, so it has to be kept in step with the letters
    // IsWindowsSwitch accepts.
    text +=
        _("Windows switches, with the same meaning as for glyphrain.scr:\n"
          "  /s                   run the saver full screen (the default)\n"
          "  /c[:N], -settings    the settings dialog\n"
          "  /p N                 the miniature preview: does nothing\n"
          "  /a                   change the saver password: nothing to change here\n"
          "  Any other switch is refused (exit status 2), unlike on Windows.\n");
    text += "\n";
    text +=
        _("Environment:\n"
          "  XSCREENSAVER_WINDOW  the window to draw into, as XScreenSaver sets it\n"
          "  WAYLAND_DISPLAY      the Wayland compositor to run on, unless -x11 is given\n"
          "  XDG_CONFIG_HOME      the settings are in $XDG_CONFIG_HOME/glyphrain/settings.reg\n"
          "                       (~/.config/glyphrain/settings.reg when unset)\n"
          "  TERM, COLORTERM      the terminal's type and whether it takes 24-bit colour\n"
          "  LANGUAGE, LC_ALL, LC_MESSAGES, LANG\n"
          "                       the language of the texts, as gettext reads them\n");
    text += "\n";
    text +=
        _("The options marked \"for this run\" change the saver's settings for one run only;\n"
          "nothing is saved.\n");
    text += "\n";
    text +=
        _("Exit status: 0, 1 when -idle finds no way to learn the session's idle time, or 2 for\n"
          "a bad option.\n");
    return text;
}

}  // namespace unixshared
