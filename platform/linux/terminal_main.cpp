// The terminal front end's entry point: the Linux command line and settings, then saver mode in
// the terminal on standard input and output.
#include <cstdio>
#include <string>

#include "app/entry.h"
#include "app/startup.h"
#include "config/overrides.h"
#include "platform/linux/linux_options.h"
#include "platform/linux/terminal_tty.h"

namespace {

constexpr auto kModule = static_cast<platform::Module>(1);  // the executable carries its sheet

int Fail(const std::string& message) {
    std::fprintf(stderr, "glyphrain: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything else: an end signal from now on ends the run with 0.
    const bool caught = terminal::CatchTerminalSignals();
    const linuxcli::LaunchPlan plan =
        linuxcli::ParseOptions(argc, const_cast<const char* const*>(argv), nullptr);
    switch (plan.mode) {
    case linuxcli::LaunchMode::Help:
        std::fputs(linuxcli::HelpText().c_str(), stdout);
        return 0;
    case linuxcli::LaunchMode::Error:
        std::fprintf(stderr, "glyphrain: %s\nTry 'glyphrain --help' for the options.\n",
                     plan.message.c_str());
        return 2;
    case linuxcli::LaunchMode::Terminal:
        break;
    case linuxcli::LaunchMode::Windows:
        if (ParseCommandLine(plan.windowsCommandLine.c_str()).switchLetter == 's') {
            break;
        }
        [[fallthrough]];
    default:
        std::fputs(
            "glyphrain: in a terminal only the saver runs; the settings dialog and the "
            "screen-saver hosts' windows need a display\n",
            stderr);
        return 2;
    }
    if (!caught) {
        return Fail("cannot catch the end signals");
    }
    std::string failure;
    if (!terminal::OpenTerminal(&failure)) {
        return Fail(failure);
    }
    settingOverrides = plan.overrides;
    // Saver mode as a host starts it: no single-instance test, which looks for windows a
    // terminal does not have. The terminal is the target.
    return HostedSaverMain(kModule, "/s", platform::SaverTarget{});
}
