// The process that covers every output: it follows the compositor's outputs, runs one drawing
// process per output and owns the ending.
#pragma once

namespace wayland {

// Runs the saver on every output until input on any of them, SIGTERM or SIGINT ends it (0),
// or the compositor goes away or a drawing process keeps ending (1). argv is the command line
// the drawing processes are started with.
int RunCoordinator(char** argv);

}  // namespace wayland
