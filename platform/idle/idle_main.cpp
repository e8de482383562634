// glyphrain-idle, the idle starter (glyphrain -idle TIME): asks the desktop how long the user
// has been idle, runs the saver through the front door beside it when the time is reached,
// waits for the saver to end and waits for the next idle period. One runs per session: a lock
// in the user's runtime folder, named for the session's display, makes a second start exit at
// once. SIGTERM, SIGINT or SIGHUP ends it, and the saver it started, with 0; they stay blocked
// from the front door on, so one that comes early waits to be read.
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/idle/idle_sources.h"
#include "platform/unix/end_signals.h"
#include "platform/unix/front_door.h"
#include "platform/unix/linux_options.h"
#include "platform/unix/supervisor.h"
#include "platform/unix/translation.h"

namespace {

constexpr guint kOwnEndMs = 700;  // for the saver to end by its own input rules

struct Starter {
    std::string saver;                 // the front door beside this executable
    std::vector<std::string> options;  // the saver's options: all but -idle TIME
    unixshared::Child child;           // the running saver; pid 0 while none runs
    bool ending = false;
    GMainLoop* loop = nullptr;
    void (*rearm)() = nullptr;  // the opened source's
};

Starter st;

void StartSaver() {
    std::vector<char*> argv;
    argv.push_back(st.saver.data());
    for (std::string& option : st.options) {
        argv.push_back(option.data());
    }
    argv.push_back(nullptr);
    if (!unixshared::StartChild(st.child, st.saver.c_str(), argv.data(), nullptr, -1)) {
        st.rearm();  // tried again after the next idle time, never in a loop
    }
}

// Ends the saver, waiting for it, and then the starter's loop.
void End() {
    st.ending = true;
    unixshared::Child* const children[] = {&st.child};
    unixshared::EndChildren(children, 1);
    g_main_loop_quit(st.loop);
}

void SaverEnded() {
    unixshared::ReapChildren([](pid_t pid, int) {
        if (pid == st.child.pid) {
            st.child.pid = 0;
            st.rearm();
        }
    });
}

// The end signals and SIGCHLD, from the one descriptor they are read from.
gboolean SignalsReadable(gint fd, GIOCondition, gpointer) {
    signalfd_siginfo info{};
    while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGCHLD) {
            SaverEnded();
        } else if (!st.ending) {
            End();
        }
    }
    return G_SOURCE_CONTINUE;
}

// The input the desktop reported did not end the run that was going when it came: its saver
// could not see it.
gboolean EndUnseenRun(gpointer run) {
    if (st.child.pid > 0 && st.child.pid == static_cast<pid_t>(GPOINTER_TO_INT(run))) {
        kill(st.child.pid, SIGTERM);
    }
    return G_SOURCE_REMOVE;
}

// The lock's name: the session's display, as its socket or display name is spelt.
std::string SessionKey(const unixshared::LaunchPlan& plan) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    std::string key;
    if (plan.server != unixshared::DisplayServer::X11 && wayland != nullptr && *wayland != '\0') {
        key = std::string("wayland-") + wayland;
    } else {
        key = "x11-" + (plan.displayName.empty() ? std::string(x11 != nullptr ? x11 : "")
                                                 : plan.displayName);
    }
    for (char& ch : key) {
        if (ch == '/') {
            ch = '_';
        }
    }
    return key;
}

// False when another starter holds the session's lock. Without a runtime folder there is
// nothing safe to lock, and no test is made.
bool TakeSessionLock(const unixshared::LaunchPlan& plan) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime != '/') {
        return true;
    }
    const std::string path = std::string(runtime) + "/glyphrain-idle-" + SessionKey(plan) + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return true;
    }
    return flock(fd, LOCK_EX | LOCK_NB) == 0;  // held until the process ends
}

// The front door beside this executable, never one found on a search path.
bool FindSaver(const char* name) {
    st.saver = unixshared::ExecutablePath();
    if (st.saver.empty()) {
        return false;
    }
    st.saver.erase(st.saver.rfind('/') + 1);
    st.saver += name;
    return true;
}

bool OpenSource(const unixshared::LaunchPlan& plan, std::uint32_t ms) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool waylandSession = wayland != nullptr && *wayland != '\0';
    if (plan.server == unixshared::DisplayServer::Wayland ||
        (plan.server == unixshared::DisplayServer::Chosen && waylandSession)) {
        // Xwayland's idle time knows nothing of input to Wayland windows: no X11 here.
        if (idle::OpenWayland(ms)) {
            st.rearm = idle::RearmWayland;
        } else if (idle::OpenGnome(ms)) {
            st.rearm = idle::RearmGnome;
        }
    } else if (idle::OpenX11(plan.displayName.empty() ? nullptr : plan.displayName.c_str(), ms)) {
        st.rearm = idle::RearmX11;
    }
    return st.rearm != nullptr;
}

}  // namespace

namespace idle {

void IdleReached() {
    if (st.child.pid == 0 && !st.ending) {
        StartSaver();
    }
}

void UserActive() {
    if (st.child.pid > 0 && !st.ending) {
        g_timeout_add(kOwnEndMs, EndUnseenRun, GINT_TO_POINTER(st.child.pid));
    }
}

void SourceLost(const char* what) {
    unixshared::Fail(_(what));
    unixshared::Child* const children[] = {&st.child};
    unixshared::EndChildren(children, 1);
    std::exit(1);
}

}  // namespace idle

int main(int argc, char** argv) {
    unixshared::UseCatalogues();
    unixshared::LaunchPlan plan;
    int answer = 0;
    if (unixshared::ReadCommandLine(argc, argv, nullptr, &plan, &answer)) {
        return answer;
    }
    if (plan.mode != unixshared::LaunchMode::Idle) {
        return unixshared::Usage(_("glyphrain-idle is started as glyphrain -idle TIME"));
    }
    st.options = plan.optionArguments;  // -idle TIME is the starter's, and not among them
    if (!FindSaver("glyphrain")) {
        return 1;  // ExecutablePath has said why
    }
    if (!TakeSessionLock(plan)) {
        unixshared::Fail(_("the idle starter runs already in this session"));
        return 0;
    }
    // Caught before a source starts threads (GDBus), which then keep them blocked too.
    const int signals = unixshared::CatchChildEnds() ? unixshared::CatchSignals() : -1;
    if (signals < 0) {
        std::perror("glyphrain");
        return 1;
    }
    unsetenv("XSCREENSAVER_WINDOW");  // the runs are standalone, never in a host's window
    st.loop = g_main_loop_new(nullptr, FALSE);
    g_unix_fd_add(signals, G_IO_IN, SignalsReadable, nullptr);
    if (!OpenSource(plan, plan.idleSeconds * 1000)) {
        return unixshared::Fail(
            _("this session offers no way to learn how long it has been idle (no "
              "ext-idle-notify-v1 or org_kde_kwin_idle on Wayland, no org.gnome.Mutter.IdleMonitor "
              "on the session bus, no X display with MIT-SCREEN-SAVER)"));
    }
    g_main_loop_run(st.loop);
    return 0;
}
