// The X11 saver's entry point and the Linux front door: the command line into a launch plan,
// then the core's start-up and dispatch, or its hosted run in a host's window. The settings
// dialog runs in its own executable (settings_main.cpp), so the saver never loads GTK.
#include <cstdio>
#include <cstdlib>

#include "app/entry.h"
#include "app/startup.h"
#include "config/overrides.h"
#include "platform/linux/front_door.h"
#include "platform/linux/linux_options.h"
#include "platform/linux/x11_monitors.h"
#include "platform/linux/x11_shared.h"
#include "platform/linux/x11_window.h"
#include "rain/random.h"

namespace {

constexpr auto kModule = static_cast<platform::Module>(1);  // the executable carries its sheet

int Fail(const char* message) {
    std::fprintf(stderr, "glyphrain: %s\n", message);
    return 1;
}

// Saver mode in a host's window (-window-id, or -root): no input ends it; SIGTERM or SIGINT does.
std::int32_t RunHosted(const linuxcli::LaunchPlan& plan) {
    const std::uint32_t window =
        plan.windowId != 0 ? plan.windowId : static_cast<std::uint32_t>(x11::X().root);
    if (!x11::WindowExists(window)) {
        std::fprintf(stderr, "glyphrain: there is no window 0x%x on the display\n",
                     static_cast<unsigned>(window));
        return 1;
    }
    x11::DrawAsMonitor(window, plan.monitor);
    SeparateRandomStreams(plan.monitor);
    return HostedSaverMain(kModule, plan.windowsCommandLine.c_str(), platform::SaverTarget{window});
}

// The program's own code starts here, before any library initialises itself (slow, under load):
// catching the end signals from this moment on, not only from main, ends saver mode with 0
// whenever one comes.
void CatchEndSignalsAtLoad(int, char**, char**) { x11::CatchEndSignals(); }
[[gnu::section(".preinit_array"), gnu::used]] constexpr auto kCatchEndSignalsAtLoad =
    &CatchEndSignalsAtLoad;

}  // namespace

int main(int argc, char** argv) {
    const linuxcli::LaunchPlan plan = linuxcli::ParseOptions(
        argc, const_cast<const char* const*>(argv), std::getenv("XSCREENSAVER_WINDOW"));
    int answer = 0;
    if (linuxcli::AnswerWithoutRunning(plan, &answer)) {
        return answer;
    }
    if (linuxcli::OpensDialog(plan)) {
        x11::ReleaseEndSignals();  // a blocked signal stays blocked across exec
        return linuxcli::RunSibling("glyphrain-settings", argv);
    }
    if (plan.mode == linuxcli::LaunchMode::Terminal) {
        // The end signals stay blocked across exec: the terminal saver catches them the same.
        return linuxcli::RunSibling("glyphrain-terminal", argv);
    }
    if (plan.mode == linuxcli::LaunchMode::Idle) {
        x11::ReleaseEndSignals();
        return linuxcli::RunSibling("glyphrain-idle", argv);
    }
    if (linuxcli::RunsOnWayland(plan)) {
        return linuxcli::RunSibling("glyphrain-wayland", argv);
    }
    settingOverrides = plan.overrides;
    const bool display =
        x11::OpenDisplay(plan.displayName.empty() ? nullptr : plan.displayName.c_str());
    std::int32_t code;
    if (plan.mode == linuxcli::LaunchMode::Hosted) {
        if (!display) {
            return Fail("cannot open the X display");
        }
        code = RunHosted(plan);
    } else {
        const char* commandLine = plan.windowsCommandLine.c_str();
        if (ParseCommandLine(commandLine).switchLetter == 's') {
            // No display server at all (no compositor answered above either), but a terminal:
            // the rain runs there.
            if (!display && plan.server == linuxcli::DisplayServer::Chosen &&
                linuxcli::StartedInATerminal()) {
                return linuxcli::RunSibling("glyphrain-terminal", argv);
            }
            if (!display) {
                return Fail("cannot open the X display");
            }
            // Claimed by another saver already: SaverMain's single-instance test finds it.
            x11::ClaimSaverInstance();
            x11::CoverEveryMonitor(plan.optionArguments);
        }
        code = SaverMain(kModule, commandLine);
    }
    x11::CloseDisplay();
    if (const char* refusal = x11::InputRefusal()) {
        return Fail(refusal);
    }
    return code;
}
