// What every Linux executable decides from its command line before a mode runs: the answers
// given without running (help, errors), whether it asks for the settings dialog, and starting
// the sibling executable that runs it.
#pragma once

#include <string>

#include "platform/unix/linux_options.h"

namespace unixshared {

// Says "glyphrain: message" and the help hint on standard error; returns 2, the exit code of a
// command line that cannot run.
int Usage(const char* message);

// Says "glyphrain: message" on standard error; returns 1, the exit code of a failed run.
int Fail(const char* message);

// Prints the help, the version or the error a plan carries; true (with the exit code) when that
// is all.
bool AnswerWithoutRunning(const LaunchPlan& plan, int* code);

// What every program's main does first: the command line (and the host's window variable,
// null when the program never runs in one) into *plan, and AnswerWithoutRunning.
bool ReadCommandLine(int argc, char** argv, const char* hostWindowVariable, LaunchPlan* plan,
                     int* code);

// True when the plan opens the settings dialog: -settings, or the Windows switch /c.
bool OpensDialog(const LaunchPlan& plan);

// True when standard input and output are a terminal: where the caller found that no display
// server answers (RunsOnWayland said no, and no X display opened), the saver runs there.
bool StartedInATerminal();

// True when the plan runs the saver natively on Wayland: standalone saver mode (no X host
// window) with -wayland, or without -x11 and -display when $WAYLAND_DISPLAY names a compositor
// that accepts a connection, even when $DISPLAY is set too (Xwayland).
bool RunsOnWayland(const LaunchPlan& plan);

// True when the dialog the plan opens belongs on Wayland: no -x11 or -display, no X11 host
// window in its switch (/c:HWND), and -wayland or a compositor that answers on $WAYLAND_DISPLAY.
bool DialogOnWayland(const LaunchPlan& plan);

// The running executable's real path, a link such as /usr/bin/glyphrain followed; empty, having
// said why on standard error, when it cannot be read.
std::string ExecutablePath();

// Replaces the process with the executable `name` from the running executable's own directory
// (never a search path), given the same arguments, argv[0] its path: the process then carries
// that program's name. Returns only on failure, with 1, having said why on standard error.
int RunSibling(const char* name, char** argv);

}  // namespace unixshared
