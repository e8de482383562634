// The Windows GUI entry: hands the instance handle and the command-line text to the core; a run
// the saver started for one of its other monitors goes to the core's hosted start-up.
#include <windows.h>

#include "app/entry.h"
#include "app/startup.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_monitors.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const auto module = static_cast<platform::Module>(reinterpret_cast<std::uintptr_t>(instance));
    const char* text = commandLine != nullptr ? commandLine : "";
    MonitorRunCommand run;
    if (ParseMonitorRunCommand(text, &run)) {
        win32::WatchOwnerProcess(run.ownerProcess);
        platform::SaverTarget target;
        target.monitorArea = run.area;
        target.ownerWindow = win32::FromWindow(win32::FromCommandLineWindow(run.ownerWindow));
        return HostedSaverMain(module, text, target);
    }
    return SaverMain(module, text);
}
