// Children started, watched, started again and ended.
#include "platform/unix/supervisor.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/unix/end_signals.h"
#include "platform/unix/translation.h"

namespace unixshared {

namespace {

// The supervisor's own clock, so that a program without window timers (the idle starter) links it.
std::int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

sigset_t ChildEnds() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGCHLD);
    return signals;
}

}  // namespace

bool CatchChildEnds() {
    const sigset_t signals = ChildEnds();
    return CatchSignals(&signals) >= 0;
}

bool StartChild(Child& child, const char* program, char* const argv[], const char* assignment,
                int keepFd) {
    // Between fork and exec the child only calls what is safe there.
    const pid_t parent = getpid();
    // Translated and formatted before the fork, since both may allocate memory; the child then
    // just writes the finished bytes.
    const std::string failed =
        unixshared::Format("glyphrain: %s\n", _("cannot start a saver process"));
    const pid_t pid = fork();
    if (pid < 0) {
        // Kept at once, because translating the message may change errno.
        const int error = errno;
        std::fprintf(
            stderr, "glyphrain: %s\n",
            unixshared::Format(_("cannot start %s: %s"), program, std::strerror(error)).c_str());
        return false;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before the prctl call sends no death signal, so the changed parent
        // pid is the sign of it.
        if (getppid() != parent) {
            _exit(1);  // the parent ended already
        }
        const sigset_t signals = ChildEnds();
        // The signal mask survives exec, so the new program would otherwise start with SIGCHLD
        // blocked.
        sigprocmask(SIG_UNBLOCK, &signals, nullptr);
        if (keepFd >= 0) {
            // Clears close-on-exec in the child's own descriptor table; the parent's descriptor
            // keeps its flag.
            fcntl(keepFd, F_SETFD, 0);
        }
        if (assignment != nullptr) {
            putenv(const_cast<char*>(assignment));
        }
        execv(program, argv);
        // Reached when execv fails. StartChild has returned true in the parent by then, which
        // learns of the failure from exit status 127.
        [[maybe_unused]] const ssize_t said = write(STDERR_FILENO, failed.data(), failed.size());
        _exit(127);
    }
    child.pid = pid;
    child.startedMs = MonotonicMs();
    return true;
}

bool MayRestart(Child& child) {
    // Five quick ends in a row count 1 to 5 and may restart; the sixth is refused. A run of 10000
    // ms or more sets the count back to 0.
    child.quickRestarts =
        MonotonicMs() - child.startedMs < kRestartWindowMs ? child.quickRestarts + 1 : 0;
    return child.quickRestarts <= kMaxQuickRestarts;
}

pid_t ReapOne(int* status) {
    pid_t pid;
    do {
        pid = waitpid(-1, status, WNOHANG);
    } while (pid < 0 && errno == EINTR);
    return pid;
}

void EndChildren(Child* const children[], std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // A pid of 0 would make kill signal this process's whole group.
        if (children[i]->pid > 0) {
            kill(children[i]->pid, SIGTERM);
        }
    }
    const std::int64_t deadline = MonotonicMs() + kEndWaitMs;
    bool killed = false;
    for (;;) {
        bool running = false;
        for (std::size_t i = 0; i < count; ++i) {
            Child& child = *children[i];
            if (child.pid > 0) {
                const pid_t done = waitpid(child.pid, nullptr, WNOHANG);
                // An error other than EINTR, such as ECHILD for a child reaped elsewhere, also
                // counts as ended, or the loop would not finish.
                if (done == child.pid || (done < 0 && errno != EINTR)) {
                    child.pid = 0;
                } else {
                    running = true;
                }
            }
        }
        if (!running) {
            return;
        }
        // SIGKILL goes out once; the loop then goes on until the killed children are reaped.
        if (!killed && MonotonicMs() >= deadline) {
            for (std::size_t i = 0; i < count; ++i) {
                if (children[i]->pid > 0) {
                    kill(children[i]->pid, SIGKILL);
                }
            }
            killed = true;
        }
        usleep(5000);
    }
}

}  // namespace unixshared
