// Windows backend of platform/config_ui.h: the configuration dialog and its procedure.
#include <windows.h>

#include "platform/config_ui.h"

namespace platform {

std::int32_t RunConfigDialog(std::uint32_t) { return 0; }

}  // namespace platform
