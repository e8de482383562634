// What the Wayland entry point tells the saver host, and what it learns from it.
#pragma once

namespace wayland {

// Catches the end signals (end_signals.h), readable by the event loop, which then ends saver
// mode cleanly. Safe to call more than once; false when it could not be set up.
bool CatchEndSignals();

// Why saver mode ended: 0, or one of the drawing process's exit codes (wayland_shared.h).
int SaverExitCode();

}  // namespace wayland
