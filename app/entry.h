// The entry point's own sequence: start-up in its fixed order, then the mode by the switch.
#pragma once

#include <cstdint>

#include "platform/handles.h"
#include "platform/saver_host.h"

// Runs the whole process and returns its exit code.
std::int32_t SaverMain(platform::Module instance, const char* commandLine);

// Saver mode for a screen-saver host, which starts one run per screen in a window it made:
// SaverMain's start-up without the single-instance test, then the saver in the target whatever
// the switch. The command line is read for its trace only. Returns the saver's exit code.
std::int32_t HostedSaverMain(platform::Module instance, const char* commandLine,
                             const platform::SaverTarget& target);
