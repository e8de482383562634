// The Linux command line: screen-saver-hack options and the Windows switches, parsed from one
// table into the launch plan the entry point carries out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/overrides.h"

namespace unixshared {

enum class LaunchMode {
    Windows,   // the Windows switch grammar and dispatch, with windowsCommandLine
    Hosted,    // the saver drawn into a window a screen-saver host gives
    Settings,  // the settings dialog
    Terminal,  // the saver in the terminal it was started in
    Idle,      // the idle starter: the saver whenever the session has been idle for idleSeconds
    Help,
    Version,  // --version: the name and version, exit code 0
    Error,    // message holds what was wrong; exit code 2
};

// The display server standalone saver mode runs on.
enum class DisplayServer {
    Chosen,   // Wayland when $WAYLAND_DISPLAY names a compositor that answers, else X11
    X11,      // -x11, or -display
    Wayland,  // -wayland
};

struct LaunchPlan {
    LaunchMode mode = LaunchMode::Windows;
    std::string windowsCommandLine = "/s";  // standalone: what /s does
    bool root = false;                      // -root: the root window, unless the host names one
    std::uint32_t windowId = 0;             // -window-id, or XSCREENSAVER_WINDOW
    bool terminal = false;                  // -terminal
    std::uint32_t idleSeconds = 0;          // -idle: the idle time, in seconds
    std::string displayName;                // -display; empty: $DISPLAY
    DisplayServer server = DisplayServer::Chosen;
    std::string message;         // the error, for LaunchMode::Error
    SettingOverrides overrides;  // settings given for this saver run
    std::int32_t monitor = 0;    // -monitor: this run draws that monitor of several
    // The options as given, each with its value; the Windows switch and -idle TIME are not
    // among them.
    std::vector<std::string> optionArguments;
};

// The monitors of several that are drawn, numbered from 0: the saver draws monitor 0 itself
// and starts a run of itself (-monitor N) for each of 1 to kMaxMonitorIndex; monitors past
// these are covered black.
constexpr std::int32_t kMaxMonitorIndex = 63;

// Parses argv[1..argc-1] and the host's XSCREENSAVER_WINDOW (null when unset).
LaunchPlan ParseOptions(int argc, const char* const* argv, const char* hostWindowVariable);

// The --help text, listing every option of the table and the Windows switches.
std::string HelpText();

// Reads an idle time: whole minutes ("10"), or a number with a unit of s, m or h ("30s", "5m",
// "1h"), from one second to a day.
bool ParseIdleTime(const char* text, std::uint32_t* seconds);

// Reads a window id: decimal or 0x hexadecimal, non-zero, at most 32 bits, nothing behind it.
bool ParseWindowId(const char* text, std::uint32_t* id);

}  // namespace unixshared
