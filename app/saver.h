// Saver mode: the run around the full-screen window.
#pragma once

#include <cstdint>

// Tells the system a saver runs, runs the saver window to its end, tells it no saver runs any
// more. Returns 0.
std::int32_t RunSaver();
