// The end signals on one signalfd, made once per process.
#include "platform/unix/end_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

namespace unixshared {

namespace {

int signalFd = -1;
sigset_t caught;

}  // namespace

sigset_t EndSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

bool BlockEndSignals() {
    const sigset_t signals = EndSignals();
    return sigprocmask(SIG_BLOCK, &signals, nullptr) == 0;
}

int CatchSignals(const sigset_t* more) {
    sigset_t wanted = EndSignals();
    if (more != nullptr) {
        sigorset(&wanted, &wanted, more);
    }
    if (signalFd >= 0) {
        sigorset(&wanted, &wanted, &caught);
    }
    if (sigprocmask(SIG_BLOCK, &wanted, nullptr) != 0) {
        return -1;
    }
    // Given the descriptor it made, signalfd takes the wider set in place.
    const int fd = signalfd(signalFd, &wanted, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd < 0) {
        return signalFd;
    }
    signalFd = fd;
    caught = wanted;
    return signalFd;
}

void ReleaseEndSignals() {
    const sigset_t signals = EndSignals();
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

}  // namespace unixshared
