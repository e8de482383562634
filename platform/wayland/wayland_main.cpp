// glyphrain-wayland, the native Wayland front end: the coordinator over every output, or, when
// the coordinator started it for one output, that output's drawing process, a hosted run of
// the core on a surface made for it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/entry.h"
#include "app/startup.h"
#include "config/overrides.h"
#include "platform/unix/front_door.h"
#include "platform/wayland/wayland_coordinator.h"
#include "platform/wayland/wayland_shared.h"
#include "platform/wayland/wayland_window.h"
#include "rain/random.h"

namespace {

constexpr auto kModule = static_cast<platform::Module>(1);  // the executable carries its sheet

// One output's saver: the core's hosted start-up (no single-instance test: the coordinator made
// it), then saver mode until input, SIGTERM or a change of the output ends it.
int RunDrawingProcess(const char* assignment) {
    wl::CatchEndSignals();  // from the start: SIGTERM at any moment ends it with 0
    char* end = nullptr;
    const unsigned long global = std::strtoul(assignment, &end, 10);
    if (end == assignment || *end != ':' || global == 0 || global > 0xFFFFFFFFul) {
        std::fprintf(stderr, "glyphrain: %s is not GLOBAL:FD:INDEX\n", wl::kDrawVariable);
        return wl::kExitFailed;
    }
    const long fd = std::strtol(end + 1, &end, 10);
    if (fd > 2 && fd < 1024 && wl::MapPointerRecord(static_cast<int>(fd))) {
        close(static_cast<int>(fd));
    }
    // Outputs started in the same millisecond would otherwise show the same rain.
    const long index = *end == ':' ? std::strtol(end + 1, nullptr, 10) : 0;
    SeparateRandomStreams(static_cast<std::int32_t>(index >= 0 && index < 1024 ? index : 0));
    if (!wl::ConnectForOutput(static_cast<std::uint32_t>(global))) {
        // An output gone before its surface was made is followed; anything else is a failure.
        wl_display* display = wl::C().display;
        const bool outputGone = display != nullptr && wl_display_get_error(display) == 0 &&
                                (wl::C().outputChanged || wl::C().output.output == nullptr);
        return outputGone ? wl::kExitOutputChanged : wl::kExitFailed;
    }
    HostedSaverMain(kModule, "/s", platform::SaverTarget{});
    return wl::SaverExitCode();
}

}  // namespace

int main(int argc, char** argv) {
    const linuxcli::LaunchPlan plan =
        linuxcli::ParseOptions(argc, const_cast<const char* const*>(argv), nullptr);
    int answer = 0;
    if (linuxcli::AnswerWithoutRunning(plan, &answer)) {
        return answer;
    }
    switch (plan.mode) {
    case linuxcli::LaunchMode::Hosted:
        return linuxcli::Usage("-root and -window-id name X11 windows; glyphrain-wayland has none");
    case linuxcli::LaunchMode::Settings:
        return linuxcli::Usage("the settings dialog is glyphrain -settings");
    default:
        break;
    }
    if (ParseCommandLine(plan.windowsCommandLine.c_str()).switchLetter != 's') {
        return linuxcli::Usage("glyphrain-wayland runs the saver only (/s)");
    }
    settingOverrides = plan.overrides;
    if (const char* assignment = std::getenv(wl::kDrawVariable)) {
        return RunDrawingProcess(assignment);
    }
    return wl::RunCoordinator(argv);
}
