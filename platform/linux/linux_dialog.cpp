// Linux backend of platform/config_ui.h until the settings dialog exists: says where the
// settings are kept, on standard output.
#include <cstdio>

#include "app/texts.h"
#include "platform/config_ui.h"
#include "platform/linux/regfile_registry.h"

namespace platform {

std::int32_t RunConfigDialog(std::uint32_t) {
    const std::string file = regfile::SettingsFilePath();
    std::printf(
        "The Glyphrain settings dialog comes with the next version.\n"
        "Until then the settings are read from %s,\n"
        "a registry-editor file with the key [HKEY_CURRENT_USER\\%s]:\n"
        "write it by hand or drop in one exported from the Windows registry editor.\n",
        file.c_str(), kSettingsKey);
    std::fflush(stdout);
    return 0;
}

}  // namespace platform
