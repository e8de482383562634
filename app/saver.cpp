// Saver mode around the window; the window's handlers are in saver_window.cpp.
#include "app/saver.h"

#include "message/text_canvas.h"
#include "platform/saver_host.h"
#include "platform/system.h"

std::int32_t RunSaver(const platform::SaverTarget& target) {
    platform::SetSaverRunning(true);
    CreateTextCanvas();                // before the window, so it exists for the first frame
    platform::RunSaverWindow(target);  // its quit code is not the exit code
    ReleaseTextCanvas();
    platform::SetSaverRunning(false);
    return 0;
}
