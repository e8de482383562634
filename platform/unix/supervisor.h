// The one child supervisor of the Linux programs, for the X11 saver's monitor runs, the Wayland
// coordinator's drawing processes and the idle starter's saver runs alike: start a child from
// an executable's real path (so it is named for it), learn of its end through SIGCHLD on the
// signals' descriptor, start it again with a throttle, and end every child, waiting for each.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace unixshared {

struct Child {
    pid_t pid = 0;  // 0 while none runs
    int quickRestarts = 0;
    std::int64_t startedMs = 0;
};

// Makes SIGCHLD readable by the event loop, as the end signals are; false when it cannot.
bool CatchChildEnds();

// Starts program (a real path; argv[0] names it) as the child, given the environment
// assignment "NAME=VALUE" (null: none) and the descriptor keepFd across the exec (-1: none).
// The child ends with this process however it ends, and keeps the end signals blocked, so that
// one sent before it reads them waits for it. False, having said why, when fork fails.
bool StartChild(Child& child, const char* program, char* const argv[], const char* assignment,
                int keepFd);

// For a child that ended when it should not have: true when it may start again now, false when
// it has ended more than kMaxQuickRestarts times, each within kRestartWindowMs of its start.
constexpr int kMaxQuickRestarts = 5;
constexpr std::int64_t kRestartWindowMs = 10000;
bool MayRestart(Child& child);

// Reaps every child that has ended, calling ended(pid, status) for each.
template <typename Ended>
void ReapChildren(Ended ended);

// Sends SIGTERM to every child that runs, waits for them all, SIGKILL to those not ended after
// kEndWaitMs; every one is reaped and its pid 0 afterwards.
constexpr std::int64_t kEndWaitMs = 3000;
void EndChildren(Child* const children[], std::size_t count);

// Reaps one child that has ended: its pid, 0 when none has, -1 when there are no children.
pid_t ReapOne(int* status);

template <typename Ended>
void ReapChildren(Ended ended) {
    int status = 0;
    pid_t pid;
    while ((pid = ReapOne(&status)) > 0) {
        ended(pid, status);
    }
}

}  // namespace unixshared
