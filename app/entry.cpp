// Start-up order and mode dispatch.
#include "app/entry.h"

#include "app/saver.h"
#include "app/startup.h"
#include "config/config_mode.h"
#include "config/overrides.h"
#include "config/persistence.h"

std::int32_t SaverMain(platform::Module instance, const char* commandLine) {
    instanceHandle = instance;
    if (FindRunningSaver()) {
        return 0;  // beside a running saver: no settings, no trace, no mode
    }
    FixCellGrid();
    LoadSettings();
    const ParsedCommand command = ReadCommandLine(commandLine);
    switch (command.switchLetter) {
    case 'a':
        return ChangeSaverPassword(command.hostWindow);
    case 'p':
        return 0;  // the miniature preview is answered by doing nothing
    case 's':
        ApplySettingOverrides();  // a run's own settings stand over the stored ones
        return RunSaver();
    default:  // c, any other code, and the 0 of an empty command line
        RunConfigDialog(command.hostWindow);
        return 0;
    }
}
