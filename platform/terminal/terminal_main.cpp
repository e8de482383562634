// The terminal front end's entry point: the Linux command line and settings, then saver mode in
// the terminal on standard input and output.
#include <cstdio>
#include <string>

#include "app/entry.h"
#include "app/startup.h"
#include "config/overrides.h"
#include "platform/terminal/terminal_tty.h"
#include "platform/unix/front_door.h"
#include "platform/unix/linux_options.h"
#include "platform/unix/translation.h"

namespace {

constexpr auto kModule = static_cast<platform::Module>(1);  // the executable carries its sheet

}  // namespace

int main(int argc, char** argv) {
    // Before anything else: an end signal from now on ends the run with 0.
    const bool caught = terminal::CatchTerminalSignals();
    unixshared::UseCatalogues();
    unixshared::LaunchPlan plan;
    int answer = 0;
    if (unixshared::ReadCommandLine(argc, argv, nullptr, &plan, &answer)) {
        return answer;
    }
    switch (plan.mode) {
    case unixshared::LaunchMode::Terminal:
        break;
    case unixshared::LaunchMode::Windows:
        if (ParseCommandLine(plan.windowsCommandLine.c_str()).switchLetter == 's') {
            break;
        }
        [[fallthrough]];
    default:
        std::fprintf(stderr, "glyphrain: %s\n",
                     _("in a terminal only the saver runs; the settings dialog and the "
                       "screen-saver hosts' windows need a display"));
        return 2;
    }
    if (!caught) {
        return unixshared::Fail(_("cannot catch the end signals"));
    }
    std::string failure;
    if (!terminal::OpenTerminal(&failure)) {
        return unixshared::Fail(failure.c_str());
    }
    settingOverrides = plan.overrides;
    // Saver mode as a host starts it: no single-instance test, which looks for windows a
    // terminal does not have. The terminal is the target.
    return HostedSaverMain(kModule, "/s", platform::SaverTarget{});
}
