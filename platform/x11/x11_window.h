// What the Linux entry point tells the X11 saver host before saver mode runs, and what it asks
// of it afterwards.
#pragma once

#include <cstdint>

namespace x11 {

// Makes the saver's window ready to draw on, as saver mode does before its creation handler: the
// given window (0: a new full-screen one of our own) with its backing picture. False when there
// is no display or window, or one is attached already. DestroySaverWindow detaches it.
bool AttachSaverWindow(std::uint32_t hostWindow);

// Handles every event that has arrived for the attached window (exposure, size, input).
void DispatchPendingEvents();

// True when the window exists on the display.
bool WindowExists(std::uint32_t window);

// Catches the end signals (end_signals.h) for the event loop, which then ends saver mode
// cleanly. Safe to call more than once; false when it could not be set up.
bool CatchEndSignals();

// Claims the screen for this process's saver, atomically on the server, so that of two saver
// starts only one runs: until the process ends, the single-instance test of every other start
// finds a saver. False when another process holds the claim (or there is no display).
bool ClaimSaverInstance();

// Why saver mode left the screen uncovered and ended, for standard error: another client held
// the keyboard or the pointer, so nothing could have ended the saver. Null when it did not.
const char* InputRefusal();

}  // namespace x11
