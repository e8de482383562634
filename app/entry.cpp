// Start-up order and mode dispatch.
#include "app/entry.h"

#include "app/saver.h"
#include "app/startup.h"
#include "config/config_mode.h"
#include "config/overrides.h"
#include "config/persistence.h"

namespace {

// The start-up steps behind the instance handle and the single-instance test. A monitor's run
// fixes its grid from its monitor.
ParsedCommand StartUp(const char* commandLine, const platform::SaverTarget& target) {
    if (IsMonitorRun(target)) {
        const platform::Rect& area = target.monitorArea;
        FixCellGridFor({area.right - area.left, area.bottom - area.top});
    } else {
        FixCellGrid();
    }
    LoadSettings();
    return ReadCommandLine(commandLine);
}

std::int32_t RunSaverMode(const platform::SaverTarget& target) {
    ApplySettingOverrides();  // a run's own settings stand over the stored ones
    return RunSaver(target);
}

}  // namespace

std::int32_t SaverMain(platform::Module instance, const char* commandLine) {
    instanceHandle = instance;
    if (FindRunningSaver()) {
        return 0;  // beside a running saver: no settings, no trace, no mode
    }
    const ParsedCommand command = StartUp(commandLine, platform::SaverTarget{});
    switch (command.switchLetter) {
    case 'a':
        return ChangeSaverPassword(command.hostWindow);
    case 'p':
        return 0;  // the miniature preview is answered by doing nothing
    case 's':
        return RunSaverMode(platform::SaverTarget{});
    default:  // c, any other code, and the 0 of an empty command line
        RunConfigDialog(command.hostWindow);
        return 0;
    }
}

std::int32_t HostedSaverMain(platform::Module instance, const char* commandLine,
                             const platform::SaverTarget& target) {
    instanceHandle = instance;
    StartUp(commandLine, target);
    return RunSaverMode(target);
}
