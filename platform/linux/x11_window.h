// What the Linux entry point tells the X11 saver host before saver mode runs.
#pragma once

#include <cstdint>

namespace x11 {

// Saver mode draws into this existing window (a host's, or the root) instead of its own: no
// input ends it and it never destroys the window. 0: its own full-screen window.
void HostInWindow(std::uint32_t window);

// Makes the saver's window ready to draw on, as saver mode does before its creation handler: the
// given window (0: a new full-screen one of our own) with its backing picture. False when there
// is no display or window, or one is attached already. DestroySaverWindow detaches it.
bool AttachSaverWindow(std::uint32_t hostWindow);

// Handles every event that has arrived for the attached window (exposure, size, input).
void DispatchPendingEvents();

// True when the window exists on the display.
bool WindowExists(std::uint32_t window);

// Blocks SIGTERM and SIGINT and makes them readable by the event loop, which then ends saver
// mode cleanly. Safe to call more than once; false when it could not be set up.
bool CatchEndSignals();

}  // namespace x11
