// The configuration dialog, which is platform user interface. Its decisions live in config/.
#pragma once

#include <cstdint>

namespace platform {

// Runs the modal configuration dialog owned by hostWindow, or by the foreground window when it
// is 0, until the user ends it. Returns 0.
std::int32_t RunConfigDialog(std::uint32_t hostWindow);

}  // namespace platform
