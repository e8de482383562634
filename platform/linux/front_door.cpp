// The Linux front door's decisions: answers without running, and the sibling executables.
#include "platform/linux/front_door.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/startup.h"

namespace linuxcli {

// True tells the caller to exit with *code: 0 after the help, 2 after a bad command line. On false
// *code is untouched.
bool AnswerWithoutRunning(const LaunchPlan& plan, int* code) {
    switch (plan.mode) {
    case LaunchMode::Help:
        std::fputs(HelpText().c_str(), stdout);
        *code = 0;
        return true;
    case LaunchMode::Error:
        std::fprintf(stderr, "glyphrain: %s\nTry 'glyphrain --help' for the options.\n",
                     plan.message.c_str());
        *code = 2;
        return true;
    default:
        return false;
    }
}

// With a Windows-style command line the switch letter decides: s, p and a run the saver, anything
// else opens the dialog.
bool OpensDialog(const LaunchPlan& plan) {
    if (plan.mode == LaunchMode::Settings) {
        return true;
    }
    if (plan.mode != LaunchMode::Windows) {
        return false;
    }
    const std::int32_t letter = ParseCommandLine(plan.windowsCommandLine.c_str()).switchLetter;
    return letter != 's' && letter != 'p' && letter != 'a';
}

// Replaces this process, so it returns only on failure, with 1. The caller's argv is passed on
// with argv[0] changed.
int RunSibling(const char* name, char** argv) {
    // The directory the running executable really is in: /usr/bin/glyphrain is a link.
    char self[PATH_MAX];
    // readlink writes no final NUL; the byte held back leaves room for it.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "glyphrain: cannot find its own executable: %s\n",
                     std::strerror(errno));
        return 1;
    }
    self[length] = '\0';
    std::string path(self);
    // Keeps the slash: "/opt/g/glyphrain" becomes "/opt/g/", ready for the name.
    path.erase(path.rfind('/') + 1);
    path += name;
    argv[0] = path.data();
    execv(path.c_str(), argv);
    std::fprintf(stderr, "glyphrain: cannot run %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace linuxcli
