// Saver mode: the run around the full-screen window.
#pragma once

#include <cstdint>

#include "platform/saver_host.h"

// Tells the system a saver runs, runs the saver window for the target to its end, tells it no
// saver runs any more. Returns 0.
std::int32_t RunSaver(const platform::SaverTarget& target);
