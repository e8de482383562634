// The Linux entry point: the command line into a launch plan, then the core's start-up and
// dispatch, or saver mode drawn into a host's window.
#include <cstdio>
#include <cstdlib>

#include "app/entry.h"
#include "app/saver.h"
#include "app/startup.h"
#include "config/overrides.h"
#include "config/persistence.h"
#include "platform/linux/gtk_dialog.h"
#include "platform/linux/linux_options.h"
#include "platform/linux/regfile_registry.h"
#include "platform/linux/x11_shared.h"
#include "platform/linux/x11_window.h"

namespace {

constexpr auto kModule = static_cast<platform::Module>(1);  // the executable carries its sheet

int Fail(const char* message) {
    std::fprintf(stderr, "glyphrain: %s\n", message);
    return 1;
}

// Saver mode in a host's window: start-up as for /s, but no single-instance test (a host starts
// one per screen) and no input ends it; SIGTERM or SIGINT does.
std::int32_t RunHosted(const linuxcli::LaunchPlan& plan) {
    const std::uint32_t window =
        plan.windowId != 0 ? plan.windowId : static_cast<std::uint32_t>(x11::X().root);
    if (!x11::WindowExists(window)) {
        std::fprintf(stderr, "glyphrain: there is no window 0x%x on the display\n",
                     static_cast<unsigned>(window));
        return 1;
    }
    x11::CatchEndSignals();
    x11::HostInWindow(window);
    instanceHandle = kModule;
    FixCellGrid();
    LoadSettings();
    ApplySettingOverrides();
    ReadCommandLine(plan.windowsCommandLine.c_str());
    return RunSaver();
}

}  // namespace

int main(int argc, char** argv) {
    const linuxcli::LaunchPlan plan = linuxcli::ParseOptions(
        argc, const_cast<const char* const*>(argv), std::getenv("XSCREENSAVER_WINDOW"));
    switch (plan.mode) {
    case linuxcli::LaunchMode::Help:
        std::fputs(linuxcli::HelpText().c_str(), stdout);
        return 0;
    case linuxcli::LaunchMode::Error:
        std::fprintf(stderr, "glyphrain: %s\nTry 'glyphrain --help' for the options.\n",
                     plan.message.c_str());
        return 2;
    default:
        break;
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
        const char* commandLine =
            plan.mode == linuxcli::LaunchMode::Settings ? "/c" : plan.windowsCommandLine.c_str();
        if (ParseCommandLine(commandLine).switchLetter == 's') {
            if (!display) {
                return Fail("cannot open the X display");
            }
            x11::CatchEndSignals();  // from the start: SIGTERM at any moment ends it with 0
        }
        code = SaverMain(kModule, commandLine);
        // The core reports no failure of the dialog or its save; the backends remember them.
        if (gtkui::TakeDialogFailure() || regfile::TakeSaveFailure()) {
            code = 1;
        }
    }
    x11::CloseDisplay();
    return code;
}
