// What the Linux entry point tells the X11 saver host before saver mode runs.
#pragma once

#include <cstdint>

namespace x11 {

// Saver mode draws into this existing window (a host's, or the root) instead of its own: no
// input ends it and it never destroys the window. 0: its own full-screen window.
void HostInWindow(std::uint32_t window);

// True when the window exists on the display.
bool WindowExists(std::uint32_t window);

// Blocks SIGTERM and SIGINT and makes them readable by the event loop, which then ends saver
// mode cleanly. Safe to call more than once; false when it could not be set up.
bool CatchEndSignals();

}  // namespace x11
