// The coordinator: one drawing process per output (this executable again, told its output in
// the environment), started when the output appears and again when it changes, ended when it
// goes. A drawing process that ends with 0 was ended by input, and the coordinator then ends the
// others: it owns the ending, the drawing processes own their surfaces' input. A lock file in
// the user's runtime folder, named for the compositor's socket, makes a second start beside a
// running saver exit at once with 0.
#include "platform/wayland/wayland_coordinator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/unix/end_signals.h"
#include "platform/unix/front_door.h"
#include "platform/unix/window_timers.h"
#include "platform/wayland/wayland_shared.h"

namespace {

constexpr int kMaxQuickRestarts = 5;  // within kRestartWindowMs, then the output is given up
constexpr std::int64_t kRestartWindowMs = 10000;
constexpr int kEndWaitMs = 3000;  // for the drawing processes to end before SIGKILL

struct Drawer {
    std::uint32_t global = 0;
    int index = 0;        // its screen's number, which seeds its rain apart from the others
    pid_t pid = 0;        // 0 while none runs
    bool present = true;  // the output is still announced
    int quickRestarts = 0;
    std::int64_t startedMs = 0;
};

struct Coordinator {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    std::vector<Drawer> drawers;
    std::string program;
    char** argv = nullptr;
    int pointerFd = -1;
    bool ending = false;
    int exitCode = 0;
};

Coordinator co;

using linux_common::NowMs;

void Start(Drawer& drawer) {
    const std::string assignment = std::to_string(drawer.global) + ":" +
                                   std::to_string(co.pointerFd) + ":" +
                                   std::to_string(drawer.index);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("glyphrain: fork");
        co.ending = true;
        co.exitCode = 1;
        return;
    }
    if (pid == 0) {
        // Ends with the coordinator, however the coordinator ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(0);
        }
        // The end signals stay blocked: one sent before it reads them waits for it.
        sigset_t children;
        sigemptyset(&children);
        sigaddset(&children, SIGCHLD);
        sigprocmask(SIG_UNBLOCK, &children, nullptr);
        fcntl(co.pointerFd, F_SETFD, 0);  // the one descriptor it inherits
        setenv(wl::kDrawVariable, assignment.c_str(), 1);
        execv(co.argv[0], co.argv);
        std::perror("glyphrain: cannot start the drawing process");
        _exit(wl::kExitFailed);
    }
    drawer.pid = pid;
    drawer.startedMs = NowMs();
}

void Global(void*, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, wl_output_interface.name) != 0 || co.ending) {
        return;
    }
    co.drawers.push_back(Drawer{name, static_cast<int>(co.drawers.size())});
    Start(co.drawers.back());
}

void GlobalRemove(void*, wl_registry*, std::uint32_t name) {
    for (Drawer& drawer : co.drawers) {
        if (drawer.global == name && drawer.present) {
            drawer.present = false;
            if (drawer.pid > 0) {
                kill(drawer.pid, SIGTERM);
            }
        }
    }
}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

void EndAll(int code) {
    if (!co.ending) {
        co.ending = true;
        co.exitCode = code;
    }
    for (const Drawer& drawer : co.drawers) {
        if (drawer.pid > 0) {
            kill(drawer.pid, SIGTERM);
        }
    }
}

// A drawing process ended: end everything, start it again, or forget it.
void Ended(Drawer& drawer, int status) {
    drawer.pid = 0;
    if (co.ending) {
        return;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!drawer.present) {
        return;  // its output went away
    }
    if (code == 0) {
        EndAll(0);  // input on its output, or it was asked to end
    } else if (code == wl::kExitOutputChanged) {
        const std::int64_t now = NowMs();
        drawer.quickRestarts =
            now - drawer.startedMs < kRestartWindowMs ? drawer.quickRestarts + 1 : 0;
        if (drawer.quickRestarts > kMaxQuickRestarts) {
            std::fprintf(stderr, "glyphrain: an output keeps refusing its surface; leaving it\n");
            drawer.present = false;
            return;
        }
        Start(drawer);
    } else if (code == wl::kExitCompositorGone) {
        // The coordinator's own connection says so too, and reports it.
    } else {
        if (!WIFEXITED(status)) {
            std::fprintf(stderr, "glyphrain: the drawing process for an output died (signal %d)\n",
                         WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        }
        EndAll(1);
    }
}

void Reap() {
    int status = 0;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
        for (Drawer& drawer : co.drawers) {
            if (drawer.pid == pid) {
                Ended(drawer, status);
            }
        }
    }
}

bool AnyRunning() {
    for (const Drawer& drawer : co.drawers) {
        if (drawer.pid > 0) {
            return true;
        }
    }
    return false;
}

// Waits for every drawing process to end, SIGKILL after kEndWaitMs.
void WaitForAll() {
    const std::int64_t deadline = NowMs() + kEndWaitMs;
    while (AnyRunning()) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid > 0) {
            for (Drawer& drawer : co.drawers) {
                if (drawer.pid == pid) {
                    drawer.pid = 0;
                }
            }
            continue;
        }
        if (pid < 0) {
            break;  // none left
        }
        if (NowMs() > deadline) {
            for (const Drawer& drawer : co.drawers) {
                if (drawer.pid > 0) {
                    kill(drawer.pid, SIGKILL);
                }
            }
        }
        usleep(10000);
    }
}

// Takes the lock that makes this the one saver on the compositor; false when another holds it.
// Without a runtime folder there is nothing safe to lock, and no test is made.
bool TakeInstanceLock() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    if (runtime == nullptr || *runtime != '/') {
        return true;
    }
    std::string name = socket != nullptr && *socket != '\0' ? socket : "wayland-0";
    for (char& ch : name) {
        if (ch == '/') {
            ch = '_';
        }
    }
    const std::string path = std::string(runtime) + "/glyphrain-" + name + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return true;  // a folder we cannot write in: run without the test
    }
    return flock(fd, LOCK_EX | LOCK_NB) == 0;  // held until the process ends
}

}  // namespace

namespace wl {

int RunCoordinator(char** argv) {
    // Each drawing process is started from this executable's real path, by which it is named.
    co.program = linuxcli::ExecutablePath();
    if (co.program.empty()) {
        return 1;
    }
    argv[0] = co.program.data();
    co.argv = argv;
    sigset_t children;
    sigemptyset(&children);
    sigaddset(&children, SIGCHLD);
    const int signalFd = unixshared::CatchSignals(&children);
    if (!TakeInstanceLock()) {
        return 0;  // beside a running saver
    }
    co.display = wl_display_connect(nullptr);
    if (co.display == nullptr) {
        std::fputs("glyphrain: cannot connect to the Wayland compositor\n", stderr);
        return 1;
    }
    co.pointerFd = memfd_create("glyphrain-pointer", MFD_CLOEXEC);
    if (signalFd < 0 || co.pointerFd < 0 || ftruncate(co.pointerFd, 64) != 0) {
        std::perror("glyphrain");
        return 1;
    }
    co.drawers.reserve(16);
    co.registry = wl_display_get_registry(co.display);
    wl_registry_add_listener(co.registry, &kRegistryListener, nullptr);

    pollfd fds[2] = {{wl_display_get_fd(co.display), POLLIN, 0}, {signalFd, POLLIN, 0}};
    bool gone = false;
    while (!co.ending) {
        while (wl_display_prepare_read(co.display) != 0) {
            if (wl_display_dispatch_pending(co.display) < 0) {
                break;
            }
        }
        if (wl_display_flush(co.display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(co.display);
            gone = true;
            break;
        }
        fds[0].revents = fds[1].revents = 0;
        if (poll(fds, 2, -1) < 0) {
            wl_display_cancel_read(co.display);
            continue;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            if (wl_display_read_events(co.display) < 0 ||
                wl_display_dispatch_pending(co.display) < 0) {
                gone = true;
                break;
            }
        } else {
            wl_display_cancel_read(co.display);
            if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) {
                gone = true;
                break;
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            signalfd_siginfo info;
            while (read(signalFd, &info, sizeof info) == sizeof info) {
                if (info.ssi_signo == SIGCHLD) {
                    Reap();
                } else {
                    EndAll(0);
                }
            }
        }
    }
    if (gone) {
        std::fputs("glyphrain: the Wayland compositor went away\n", stderr);
        EndAll(1);
    }
    WaitForAll();
    wl_display_disconnect(co.display);
    return co.exitCode;
}

}  // namespace wl
