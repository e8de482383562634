// glyphrain-idle, the idle starter (glyphrain -idle TIME): asks the desktop how long the user
// has been idle, runs the saver through the front door beside it when the time is reached,
// waits for the saver to end and waits for the next idle period. One runs per session: a lock
// in the user's runtime folder, named for the session's display, makes a second start exit at
// once. SIGTERM or SIGINT ends it, and the saver it started, with 0.
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/idle/idle_sources.h"
#include "platform/unix/front_door.h"
#include "platform/unix/linux_options.h"
#include "platform/unix/translation.h"

namespace {

constexpr guint kEndWaitMs = 3000;  // for the saver to end after SIGTERM, before SIGKILL
constexpr guint kOwnEndMs = 700;    // for the saver to end by its own input rules

struct Starter {
    std::string saver;                 // the front door beside this executable
    std::vector<std::string> options;  // the saver's options: all but -idle TIME
    pid_t child = 0;                   // the running saver, 0 while none runs
    bool ending = false;
    GMainLoop* loop = nullptr;
};

Starter st;

void StartSaver() {
    std::vector<char*> argv;
    argv.push_back(st.saver.data());
    for (std::string& option : st.options) {
        argv.push_back(option.data());
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const char* cannotRun = _("cannot run %s: %s");  // looked up before the fork, not in the child
    const pid_t pid = fork();
    if (pid < 0) {
        const int error = errno;
        std::fprintf(stderr, "glyphrain: %s\n",
                     unixshared::Format(_("cannot start a saver process: %s"), std::strerror(error))
                         .c_str());
        return;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // a starter that dies takes its saver along
        if (getppid() != parent) {
            _exit(0);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        unsetenv("XSCREENSAVER_WINDOW");  // the run is standalone, never in a host's window
        execv(argv[0], argv.data());
        const int error = errno;
        std::fputs("glyphrain: ", stderr);
        std::fprintf(stderr, cannotRun, argv[0], std::strerror(error));
        std::fputc('\n', stderr);
        _exit(1);
    }
    st.child = pid;
}

void ChildEnded(GPid, gint, gpointer) {
    st.child = 0;
    if (st.ending) {
        g_main_loop_quit(st.loop);
        return;
    }
    idle::SaverEnded();
}

gboolean KillSaver(gpointer) {
    if (st.child > 0) {
        kill(st.child, SIGKILL);
    }
    return G_SOURCE_REMOVE;
}

// The input the desktop reported did not end the run that was going when it came: its saver
// could not see it.
gboolean EndUnseenRun(gpointer run) {
    if (st.child > 0 && st.child == static_cast<pid_t>(GPOINTER_TO_INT(run))) {
        kill(st.child, SIGTERM);
    }
    return G_SOURCE_REMOVE;
}

void End() {
    st.ending = true;
    if (st.child > 0) {
        kill(st.child, SIGTERM);
        g_timeout_add(kEndWaitMs, KillSaver, nullptr);
    } else {
        g_main_loop_quit(st.loop);
    }
}

gboolean EndSignal(gpointer) {
    End();
    return G_SOURCE_CONTINUE;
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
        return idle::OpenWayland(ms) || idle::OpenGnome(ms);
    }
    return idle::OpenX11(plan.displayName.empty() ? nullptr : plan.displayName.c_str(), ms);
}

}  // namespace

namespace idle {

void IdleReached() {
    if (st.child == 0 && !st.ending) {
        StartSaver();
        if (st.child > 0) {
            g_child_watch_add(st.child, ChildEnded, nullptr);
        }
    }
}

void UserActive() {
    if (st.child > 0 && !st.ending) {
        g_timeout_add(kOwnEndMs, EndUnseenRun, GINT_TO_POINTER(st.child));
    }
}

void SourceLost(const char* what) {
    unixshared::Fail(_(what));
    if (st.child > 0) {
        kill(st.child, SIGTERM);
    }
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
    for (int i = 1; i < argc; ++i) {
        const char* name = argv[i][0] == '-' && argv[i][1] == '-' ? argv[i] + 2 : argv[i] + 1;
        if (argv[i][0] == '-' && std::strcmp(name, "idle") == 0) {
            ++i;  // and its time
        } else {
            st.options.emplace_back(argv[i]);
        }
    }
    if (!FindSaver("glyphrain")) {
        return 1;  // ExecutablePath has said why
    }
    if (!TakeSessionLock(plan)) {
        unixshared::Fail(_("the idle starter runs already in this session"));
        return 0;
    }
    st.loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGTERM, EndSignal, nullptr);
    g_unix_signal_add(SIGINT, EndSignal, nullptr);
    if (!OpenSource(plan, plan.idleSeconds * 1000)) {
        return unixshared::Fail(
            _("this session offers no way to learn how long it has been idle (no "
              "ext-idle-notify-v1 or org_kde_kwin_idle on Wayland, no org.gnome.Mutter.IdleMonitor "
              "on the session bus, no X display with MIT-SCREEN-SAVER)"));
    }
    g_main_loop_run(st.loop);
    return 0;
}
