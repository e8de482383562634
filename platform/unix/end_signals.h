// The end signals, SIGTERM, SIGINT and SIGHUP, as every Linux program takes them: the front
// door blocks them before anything else, they stay blocked (and wait, pending) across its exec,
// and each front end reads them from one descriptor, so a saver they end always exits with 0.
#pragma once

#include <signal.h>

namespace unixshared {

// SIGTERM, SIGINT and SIGHUP.
sigset_t EndSignals();

// Blocks the end signals; false when they could not be blocked.
bool BlockEndSignals();

// Blocks the end signals and those of `more` (null: none) and returns the one signalfd they are
// read from, made on the first call and widened by later ones; -1 when it cannot be made.
int CatchSignals(const sigset_t* more = nullptr);

// Gives the end signals back to their default action, for a program that runs no saver (the
// settings dialog): one pending since the front door blocked it acts now.
void ReleaseEndSignals();

}  // namespace unixshared
