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
#include "platform/unix/translation.h"
#include "platform/wayland/wayland_coordinator.h"
#include "platform/wayland/wayland_shared.h"
#include "platform/wayland/wayland_window.h"
#include "rain/random.h"

namespace {

constexpr auto kModule = static_cast<platform::Module>(1);  // the executable carries its sheet

// One output's saver: the core's hosted start-up (no single-instance test: the coordinator made
// it), then saver mode until input, SIGTERM or a change of the output ends it.
int RunDrawingProcess(const char* assignment) {
    wayland::CatchEndSignals();  // from the start: SIGTERM at any moment ends it with 0
    char* end = nullptr;
    const unsigned long global = std::strtoul(assignment, &end, 10);
    if (end == assignment || *end != ':' || global == 0 || global > 0xFFFFFFFFul) {
        std::fprintf(
            stderr, "glyphrain: %s\n",
            unixshared::Format(_("%s is not GLOBAL:FD:INDEX"), wayland::kDrawVariable).c_str());
        return wayland::kExitFailed;
    }
    const long fd = std::strtol(end + 1, &end, 10);
    if (fd > 2 && fd < 1024 && wayland::MapPointerRecord(static_cast<int>(fd))) {
        close(static_cast<int>(fd));
    }
    // Outputs started in the same millisecond would otherwise show the same rain.
    const long index = *end == ':' ? std::strtol(end + 1, nullptr, 10) : 0;
    SeparateRandomStreams(static_cast<std::int32_t>(index >= 0 && index < 1024 ? index : 0));
    if (!wayland::ConnectForOutput(static_cast<std::uint32_t>(global))) {
        // An output gone before its surface was made is followed; anything else is a failure.
        wl_display* display = wayland::C().display;
        const bool outputGone =
            display != nullptr && wl_display_get_error(display) == 0 &&
            (wayland::C().outputChanged || wayland::C().output.output == nullptr);
        return outputGone ? wayland::kExitOutputChanged : wayland::kExitFailed;
    }
    HostedSaverMain(kModule, "/s", platform::SaverTarget{});
    return wayland::SaverExitCode();
}

}  // namespace

int main(int argc, char** argv) {
    unixshared::UseCatalogues();
    unixshared::LaunchPlan plan;
    int answer = 0;
    if (unixshared::ReadCommandLine(argc, argv, nullptr, &plan, &answer)) {
        return answer;
    }
    switch (plan.mode) {
    case unixshared::LaunchMode::Hosted:
        return unixshared::Usage(
            _("-root and -window-id name X11 windows; glyphrain-wayland has none"));
    case unixshared::LaunchMode::Settings:
        return unixshared::Usage(_("the settings dialog is glyphrain -settings"));
    default:
        break;
    }
    if (ParseCommandLine(plan.windowsCommandLine.c_str()).switchLetter != 's') {
        return unixshared::Usage(_("glyphrain-wayland runs the saver only (/s)"));
    }
    settingOverrides = plan.overrides;
    if (const char* assignment = std::getenv(wayland::kDrawVariable)) {
        return RunDrawingProcess(assignment);
    }
    return wayland::RunCoordinator(argv);
}
