// The coordinator: one drawing process per output (this executable again, told its output in
// the environment), started when the output appears and again when it changes, ended when it
// goes. A drawing process that ends with 0 was ended by input, and the coordinator then ends the
// others: it owns the ending, the drawing processes own their surfaces' input. One that dies or
// fails is started again, as the X11 saver's monitor runs are, unless it keeps ending. A lock
// file in the user's runtime folder, named for the compositor's socket, makes a second start
// beside a running saver exit at once with 0.
#include "platform/wayland/wayland_coordinator.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/saver.h"
#include "config/overrides.h"
#include "config/persistence.h"
#include "platform/saver_host.h"
#include "platform/unix/event_loop.h"
#include "platform/unix/front_door.h"
#include "platform/unix/supervisor.h"
#include "platform/unix/translation.h"
#include "platform/wayland/wayland_shared.h"

namespace {

struct Drawer {
    std::uint32_t global = 0;
    int index = 0;        // its screen's number, which seeds its rain apart from the others
    bool present = true;  // the output is still announced
    unixshared::Child child;
    std::string assignment;  // its environment assignment, made before it is started
};

struct Coordinator {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    std::vector<Drawer> drawers;
    std::string program;
    char** argv = nullptr;
    int pointerFd = -1;
    bool ending = false;
    bool gone = false;
    bool everyOutput = true;  // else the main output only: the first announced that remains
    int exitCode = 0;
};

Coordinator co;

void EndAll(int code) {
    if (!co.ending) {
        co.ending = true;
        co.exitCode = code;
    }
    unixshared::Loop().Quit(co.exitCode);
}

void Start(Drawer& drawer) {
    drawer.assignment = std::string(wayland::kDrawVariable) + "=" + std::to_string(drawer.global) +
                        ":" + std::to_string(co.pointerFd) + ":" + std::to_string(drawer.index);
    if (!unixshared::StartChild(drawer.child, co.program.c_str(), co.argv,
                                drawer.assignment.c_str(), co.pointerFd)) {
        EndAll(1);
    }
}

// With the main output only, the first output still announced is drawn: it takes over when
// the one drawn goes, as the next monitor becomes the main one.
void StartMainOutput() {
    if (co.everyOutput || co.ending) {
        return;
    }
    for (Drawer& drawer : co.drawers) {
        if (drawer.present) {
            if (drawer.child.pid == 0) {
                Start(drawer);
            }
            return;
        }
    }
}

void Global(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t) {
    Coordinator& co = *static_cast<Coordinator*>(data);
    if (std::strcmp(interface, wl_output_interface.name) != 0 || co.ending) {
        return;
    }
    Drawer& drawer = co.drawers.emplace_back();
    drawer.global = name;
    drawer.index = static_cast<int>(co.drawers.size()) - 1;
    if (co.everyOutput) {
        Start(drawer);
    } else {
        StartMainOutput();
    }
}

void GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    Coordinator& co = *static_cast<Coordinator*>(data);
    for (Drawer& drawer : co.drawers) {
        if (drawer.global == name && drawer.present) {
            drawer.present = false;
            if (drawer.child.pid > 0) {
                kill(drawer.child.pid, SIGTERM);
            }
        }
    }
    StartMainOutput();
}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// A drawing process ended: end everything, start it again, or forget it.
void Ended(Drawer& drawer, int status) {
    drawer.child.pid = 0;
    if (co.ending || !drawer.present) {
        return;  // its output went away
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 0) {
        EndAll(0);  // input on its output, or it was asked to end
        return;
    }
    if (code == wayland::kExitCompositorGone) {
        return;  // the coordinator's own connection says so too, and reports it
    }
    const bool restart = unixshared::MayRestart(drawer.child);
    if (code == wayland::kExitOutputChanged) {
        if (!restart) {
            std::fprintf(stderr, "glyphrain: %s\n",
                         _("an output keeps refusing its surface; leaving it"));
            drawer.present = false;
            StartMainOutput();
            return;
        }
    } else {
        if (!WIFEXITED(status)) {
            std::fprintf(stderr, "glyphrain: %s\n",
                         unixshared::Format(_("the drawing process for an output died (signal %d)"),
                                            WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                             .c_str());
        }
        if (!restart) {
            std::fprintf(stderr, "glyphrain: %s\n",
                         _("the saver of a monitor keeps ending; every monitor is given back"));
            EndAll(1);
            return;
        }
    }
    Start(drawer);
}

void SignalCaught(void*, int signal) {
    if (signal != SIGCHLD) {
        EndAll(0);
        return;
    }
    unixshared::ReapChildren([](pid_t pid, int status) {
        for (Drawer& drawer : co.drawers) {
            if (drawer.child.pid == pid) {
                Ended(drawer, status);
            }
        }
    });
}

void Lost() {
    co.gone = true;
    EndAll(1);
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

namespace wayland {

int RunCoordinator(char** argv) {
    // Each drawing process is started from this executable's real path, by which it is named.
    co.program = unixshared::ExecutablePath();
    if (co.program.empty()) {
        return 1;
    }
    argv[0] = co.program.data();
    co.argv = argv;
    const bool caught = unixshared::CatchChildEnds();
    if (!TakeInstanceLock()) {
        return 0;  // beside a running saver: no settings read
    }
    // The stored choice of every output or the main one, under the run's own options.
    LoadSettings();
    ApplySettingOverrides();
    co.everyOutput = CoversOtherMonitors(platform::SaverTarget{});
    co.display = wl_display_connect(nullptr);
    if (co.display == nullptr) {
        std::fprintf(stderr, "glyphrain: %s\n", _("cannot connect to the Wayland compositor"));
        return 1;
    }
    co.pointerFd = memfd_create("glyphrain-pointer", MFD_CLOEXEC);
    if (!caught || co.pointerFd < 0 || ftruncate(co.pointerFd, 64) != 0) {
        std::perror("glyphrain");
        return 1;
    }
    co.drawers.reserve(16);
    co.registry = wl_display_get_registry(co.display);
    wl_registry_add_listener(co.registry, &kRegistryListener, &co);

    DisplaySource display{co.display, Lost};
    unixshared::LoopSource source = LoopSourceFor(display);
    unixshared::LoopHandlers handlers;
    handlers.signal = SignalCaught;
    unixshared::Loop().Run(handlers, &source, 1);
    if (co.gone) {
        std::fprintf(stderr, "glyphrain: %s\n", _("the Wayland compositor went away"));
    }
    std::vector<unixshared::Child*> children;
    for (Drawer& drawer : co.drawers) {
        children.push_back(&drawer.child);
    }
    unixshared::EndChildren(children.data(), children.size());
    wl_display_disconnect(co.display);
    return co.exitCode;
}

}  // namespace wayland
