// Saver mode around the window; the window's handlers are in saver_window.cpp.
#include "app/saver.h"

#include "config/settings.h"
#include "message/text_canvas.h"
#include "platform/saver_host.h"
#include "platform/system.h"

platform::Window saverOwner{};

bool IsMonitorRun(const platform::SaverTarget& target) {
    return target.monitorArea.right > target.monitorArea.left &&
           target.monitorArea.bottom > target.monitorArea.top;
}

bool CoversOtherMonitors(const platform::SaverTarget& target) {
    return target.hostWindow == 0 && !IsMonitorRun(target) && settings.EveryMonitor != 0;
}

std::int32_t RunSaver(const platform::SaverTarget& target) {
    saverOwner = target.ownerWindow;  // a monitor's run passes its input on to it
    platform::SetSaverRunning(true);
    CreateTextCanvas();                // before the window, so it exists for the first frame
    platform::RunSaverWindow(target);  // its quit code is not the exit code
    ReleaseTextCanvas();
    platform::SetSaverRunning(false);
    return 0;
}
