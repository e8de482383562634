// Saver mode: the run around the full-screen window.
#pragma once

#include <cstdint>

#include "platform/saver_host.h"

// A monitor's run: the main saver window, where its input and close requests go; none otherwise.
extern platform::Window saverOwner;

// True for a run the saver started for a monitor past the main one.
bool IsMonitorRun(const platform::SaverTarget& target);

// True when saver mode in this target starts a run for every other monitor: the saver's own
// window (not a host's, not a monitor's run) while the settings ask for every monitor.
bool CoversOtherMonitors(const platform::SaverTarget& target);

// Tells the system a saver runs, runs the saver window for the target to its end, tells it no
// saver runs any more. Returns 0.
std::int32_t RunSaver(const platform::SaverTarget& target);
