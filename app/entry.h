// The entry point's own sequence: start-up in its fixed order, then the mode by the switch.
#pragma once

#include <cstdint>

#include "platform/handles.h"
#include "platform/saver_host.h"

// Runs the whole process and returns its exit code.
std::int32_t SaverMain(platform::Module instance, const char* commandLine);

// Saver mode for a screen-saver host, which starts one run per screen in a window it made, and
// for a run the saver started for a monitor past the main one: SaverMain's start-up without the
// single-instance test (a monitor's run fixes its grid from the monitor's size), then the saver
// in the target whatever the switch. The command line is read for its trace only. Returns the
// saver's exit code.
std::int32_t HostedSaverMain(platform::Module instance, const char* commandLine,
                             const platform::SaverTarget& target);
