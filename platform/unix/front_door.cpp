// The Linux front door's decisions: answers without running, and the sibling executables.
#include "platform/unix/front_door.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "platform/unix/translation.h"

namespace unixshared {

int Usage(const char* message) {
    // The message is passed as an argument, not as the format, because it can quote a user's own
    // text, and a percent sign in that must print as it stands.
    std::fprintf(stderr, "glyphrain: %s\n%s\n", message,
                 _("Try 'glyphrain --help' for the options."));
    return 2;
}

int Fail(const char* message) {
    std::fprintf(stderr, "glyphrain: %s\n", message);
    return 1;
}

bool AnswerWithoutRunning(const LaunchPlan& plan, int* code) {
    switch (plan.mode) {
    case LaunchMode::Help:
        std::fputs(HelpText().c_str(), stdout);
        *code = 0;
        return true;
    case LaunchMode::Version:
        std::fputs("glyphrain " GLYPHRAIN_VERSION "\n", stdout);
        *code = 0;
        return true;
    case LaunchMode::Error:
        *code = Usage(plan.message.c_str());
        return true;
    // Every other mode has something to run, so *code keeps the caller's value.
    default:
        return false;
    }
}

bool ReadCommandLine(int argc, char** argv, const char* hostWindowVariable, LaunchPlan* plan,
                     int* code) {
    *plan = ParseOptions(argc, const_cast<const char* const*>(argv), hostWindowVariable);
    return AnswerWithoutRunning(*plan, code);
}

bool OpensDialog(const LaunchPlan& plan) {
    if (plan.mode == LaunchMode::Settings) {
        return true;
    }
    if (plan.mode != LaunchMode::Windows) {
        return false;
    }
    const std::int32_t letter = ParseCommandLine(plan.windowsCommandLine.c_str()).switchLetter;
    // The letters s, p and a are ruled out and whatever else the parser returns counts as a
    // request for the dialog.
    return letter != 's' && letter != 'p' && letter != 'a';
}

namespace {

// Whether a compositor listens on $WAYLAND_DISPLAY's socket (a path, or a name in
// $XDG_RUNTIME_DIR), as the client library would find it; nothing is said on the socket.
bool WaylandCompositorAnswers() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0') {
        return false;
    }
    std::string path = name;
    // A relative name is joined to the runtime folder: wayland-7 with /run/user/1000 gives
    // /run/user/1000/wayland-7.
    if (name[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0') {
            return false;
        }
        path = std::string(runtime) + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating null, which the copy below includes; a longer
    // one counts as no compositor.
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // A socket file left behind with no listener refuses the connection, so the file's existence
    // alone is not taken for a session.
    const bool answers =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
}

bool ChoosesWayland(const LaunchPlan& plan) {
    switch (plan.server) {
    case DisplayServer::Wayland:
        return true;
    case DisplayServer::X11:
        return false;
    default:
        return WaylandCompositorAnswers();
    }
}

}  // namespace

bool RunsOnWayland(const LaunchPlan& plan) {
    // The tests run from cheap to costly: the socket is tried only once the plan is known to be a
    // standalone saver.
    return plan.mode == LaunchMode::Windows &&
           ParseCommandLine(plan.windowsCommandLine.c_str()).switchLetter == 's' &&
           ChoosesWayland(plan);
}

bool DialogOnWayland(const LaunchPlan& plan) {
    // Only a Windows switch can carry a host window, as /c:1234 does; -settings has none, so its
    // command line is not parsed.
    const bool hostWindow = plan.mode == LaunchMode::Windows &&
                            ParseCommandLine(plan.windowsCommandLine.c_str()).hostWindow != 0;
    return OpensDialog(plan) && !hostWindow && ChoosesWayland(plan);
}

bool StartedInATerminal() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

std::string ExecutablePath() {
    char self[PATH_MAX];
    // readlink adds no terminating null, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        // errno is saved first because the translation and formatting calls may change it.
        const int error = errno;
        std::fprintf(stderr, "glyphrain: %s\n",
                     Format(_("cannot find its own executable: %s"), std::strerror(error)).c_str());
        return std::string();
    }
    return std::string(self, static_cast<std::size_t>(length));
}

int RunSibling(const char* name, char** argv) {
    std::string path = ExecutablePath();
    if (path.empty()) {
        return 1;
    }
    // The slash itself stays, so /opt/g/glyphrain becomes /opt/g/ and the sibling's name can be
    // appended directly.
    path.erase(path.rfind('/') + 1);
    path += name;
    // argv[0] points into path's own buffer, so path must not change between here and execv.
    argv[0] = path.data();
    execv(path.c_str(), argv);
    const int error = errno;
    std::fprintf(stderr, "glyphrain: %s\n",
                 Format(_("cannot run %s: %s"), path.c_str(), std::strerror(error)).c_str());
    return 1;
}

}  // namespace unixshared
