// Saver mode around the window; the window's handlers are in saver_window.cpp.
#include "app/saver.h"

#include "platform/saver_host.h"
#include "platform/system.h"

std::int32_t RunSaver() {
    platform::SetSaverRunning(true);
    platform::RunSaverWindow();  // its quit code is not the exit code
    platform::SetSaverRunning(false);
    return 0;
}
