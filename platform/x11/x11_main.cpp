// glyphrain-x11, the X11 saver: started by the front door (glyphrain) for saver mode on X11,
// standalone over every monitor or inside a host's window, and by itself for each monitor past
// the first. The command line into a launch plan, then the core's start-up and dispatch, or its
// hosted run in a host's window.
#include <cstdio>
#include <cstdlib>

#include "app/entry.h"
#include "app/startup.h"
#include "config/overrides.h"
#include "platform/unix/front_door.h"
#include "platform/unix/linux_options.h"
#include "platform/unix/translation.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_shared.h"
#include "platform/x11/x11_window.h"
#include "rain/random.h"

namespace {

constexpr auto kModule = static_cast<platform::Module>(1);  // the executable carries its sheet

// Saver mode in a host's window (-window-id, or -root): no input ends it; SIGTERM or SIGINT does.
std::int32_t RunHosted(const unixshared::LaunchPlan& plan) {
    const std::uint32_t window =
        plan.windowId != 0 ? plan.windowId : static_cast<std::uint32_t>(x11::X().root);
    if (!x11::WindowExists(window)) {
        std::fprintf(stderr, "glyphrain: %s\n",
                     unixshared::Format(_("there is no window 0x%x on the display"),
                                        static_cast<unsigned>(window))
                         .c_str());
        return 1;
    }
    x11::DrawAsMonitor(window, plan.monitor);
    SeparateRandomStreams(plan.monitor);
    return HostedSaverMain(kModule, plan.windowsCommandLine.c_str(), platform::SaverTarget{window});
}

// Started through the front door, the end signals are blocked already; started directly (as a
// monitor's run is), they are caught from the program's first own code on, before any library
// initialises itself.
void CatchEndSignalsAtLoad(int, char**, char**) { x11::CatchEndSignals(); }
[[gnu::section(".preinit_array"), gnu::used]] constexpr auto kCatchEndSignalsAtLoad =
    &CatchEndSignalsAtLoad;

}  // namespace

int main(int argc, char** argv) {
    unixshared::UseCatalogues();
    unixshared::LaunchPlan plan;
    int answer = 0;
    if (unixshared::ReadCommandLine(argc, argv, std::getenv("XSCREENSAVER_WINDOW"), &plan,
                                    &answer)) {
        return answer;
    }
    if (unixshared::OpensDialog(plan) || plan.mode == unixshared::LaunchMode::Terminal ||
        plan.mode == unixshared::LaunchMode::Idle) {
        return unixshared::Usage(
            _("glyphrain-x11 runs the saver on X11; glyphrain starts the others"));
    }
    settingOverrides = plan.overrides;
    const bool display =
        x11::OpenDisplay(plan.displayName.empty() ? nullptr : plan.displayName.c_str());
    std::int32_t code;
    if (plan.mode == unixshared::LaunchMode::Hosted) {
        if (!display) {
            return unixshared::Fail(_("cannot open the X display"));
        }
        code = RunHosted(plan);
    } else {
        const char* commandLine = plan.windowsCommandLine.c_str();
        if (ParseCommandLine(commandLine).switchLetter == 's') {
            // No display server at all (no compositor answered above either), but a terminal:
            // the rain runs there.
            if (!display && plan.server == unixshared::DisplayServer::Chosen &&
                unixshared::StartedInATerminal()) {
                return unixshared::RunSibling("glyphrain-terminal", argv);
            }
            if (!display) {
                return unixshared::Fail(_("cannot open the X display"));
            }
            // Claimed by another saver already: SaverMain's single-instance test finds it.
            x11::ClaimSaverInstance();
            x11::CoverEveryMonitor(plan.optionArguments);
        }
        code = SaverMain(kModule, commandLine);
    }
    x11::CloseDisplay();
    if (const char* refusal = x11::InputRefusal()) {
        return unixshared::Fail(_(refusal));
    }
    if (const char* failure = x11::MonitorFailure()) {
        return unixshared::Fail(_(failure));
    }
    return code;
}
