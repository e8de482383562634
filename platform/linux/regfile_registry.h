// Where the Linux registry stand-in keeps its file.
#pragma once

#include <string>

namespace regfile {

// $XDG_CONFIG_HOME/glyphrain/settings.reg, or ~/.config/glyphrain/settings.reg when the
// variable is unset, empty or not an absolute path.
std::string SettingsFilePath();

}  // namespace regfile
