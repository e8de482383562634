// The entry point's own sequence: start-up in its fixed order, then the mode by the switch.
#pragma once

#include <cstdint>

#include "platform/handles.h"

// Runs the whole process and returns its exit code.
std::int32_t SaverMain(platform::Module instance, const char* commandLine);
