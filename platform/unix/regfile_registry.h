// Where the Linux registry stand-in keeps its file, and whether keeping it failed.
#pragma once

#include <string>

namespace regfile {

// $XDG_CONFIG_HOME/glyphrain/settings.reg, or ~/.config/glyphrain/settings.reg when the
// variable is unset, empty or not an absolute path.
std::string SettingsFilePath();

// True when a save of the file failed since the last call (said on standard error then). The
// core reports no registry failure; the entry point asks this after the dialog, to exit with 1.
bool TakeSaveFailure();

// What the last failed save said on standard error (what could not be done, the path and the
// reason, in the user's language); empty before any failure.
std::string LastSaveProblem();

}  // namespace regfile
