// Windows backend of platform/saver_host.h: the saver window class, its procedure and loop.
#include <windows.h>

#include "platform/saver_host.h"
#include "platform/win32/win32_handles.h"

namespace platform {

std::int32_t RunSaverWindow() { return 0; }

}  // namespace platform
