// The front door's choice of Wayland or X11 for the saver and the dialog. It links the core's
// start-up, so it runs with the X11 backend.
#include "platform/unix/front_door.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

unixshared::LaunchPlan Parse(std::vector<const char*> args, const char* hostWindow = nullptr) {
    args.insert(args.begin(), "glyphrain");
    return unixshared::ParseOptions(static_cast<int>(args.size()), args.data(), hostWindow);
}

// A Wayland session is one whose compositor answers on $WAYLAND_DISPLAY's socket; the X11
// choices (-x11, -display, a host's window) stay X11's, and only the saver and the dialog run
// on Wayland.
TEST(FrontDoor, RunsOnWaylandInASessionThatAnswersUnlessX11IsNamed) {
    char folder[] = "/tmp/glyphrain-wayland-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string socketPath = std::string(folder) + "/wayland-7";
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listening, 4), 0);
    setenv("XDG_RUNTIME_DIR", folder, 1);

    struct Case {
        const char* waylandDisplay;  // null: unset
        std::vector<const char*> args;
        const char* hostWindow;
        bool wayland;
    };
    const Case cases[] = {
        {"wayland-7", {}, nullptr, true},
        {socketPath.c_str(), {"/s"}, nullptr, true},
        {"wayland-7", {"-message", "Hi"}, nullptr, true},
        {"wayland-8", {}, nullptr, false},  // nobody listens there
        {nullptr, {}, nullptr, false},
        {nullptr, {"-wayland"}, nullptr, true},  // asked for: glyphrain-wayland says what fails
        {"wayland-7", {"-x11"}, nullptr, false},
        {"wayland-7", {"-display", ":3"}, nullptr, false},
        {"wayland-7", {"-display", ":3", "-wayland"}, nullptr, true},
        {"wayland-7", {"-root"}, nullptr, false},
        {"wayland-7", {}, "12345", false},
        {"wayland-7", {"-settings"}, nullptr, false},
        {"wayland-7", {"/p", "987"}, nullptr, false},
        {"wayland-7", {"/c"}, nullptr, false},
    };
    for (const Case& c : cases) {
        if (c.waylandDisplay != nullptr) {
            setenv("WAYLAND_DISPLAY", c.waylandDisplay, 1);
        } else {
            unsetenv("WAYLAND_DISPLAY");
        }
        const unixshared::LaunchPlan plan = Parse(c.args, c.hostWindow);
        std::string what = c.waylandDisplay != nullptr ? c.waylandDisplay : "(unset)";
        for (const char* arg : c.args) {
            what += std::string(" ") + arg;
        }
        EXPECT_EQ(unixshared::RunsOnWayland(plan), c.wayland) << what;
    }
    // The dialog is a native window too, unless an X11 host window owns it.
    const Case dialogs[] = {
        {"wayland-7", {"-settings"}, nullptr, true},
        {"wayland-7", {"/c"}, nullptr, true},
        {"wayland-7", {"/c:1234"}, nullptr, false},
        {"wayland-7", {"-settings", "-x11"}, nullptr, false},
        {"wayland-8", {"-settings"}, nullptr, false},
        {"wayland-7", {}, nullptr, false},
    };
    for (const Case& c : dialogs) {
        setenv("WAYLAND_DISPLAY", c.waylandDisplay, 1);
        const unixshared::LaunchPlan plan = Parse(c.args, c.hostWindow);
        EXPECT_EQ(unixshared::DialogOnWayland(plan), c.wayland) << c.args.size();
    }
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_RUNTIME_DIR");
    close(listening);
    unlink(socketPath.c_str());
    rmdir(folder);
}

// --version and --help answer on standard output with 0, a bad option on standard error with
// the usage hint and 2; none runs anything.
TEST(FrontDoor, AnswersWithoutRunning) {
    struct Case {
        std::vector<const char*> args;
        int code;
        const char* out;  // a regular expression
        const char* err;
    };
    const Case cases[] = {
        {{"--version"}, 0, "^glyphrain [0-9]+(\\.[0-9]+)+\n$", "^$"},
        {{"-help"}, 0, "^Usage: glyphrain", "^$"},
        {{"-v"},
         2,
         "^$",
         "^glyphrain: unknown option '-v'\nTry 'glyphrain --help' for the options.\n$"},
    };
    for (const Case& c : cases) {
        int code = -1;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool answered = unixshared::AnswerWithoutRunning(Parse(c.args), &code);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(answered) << c.args[0];
        EXPECT_EQ(code, c.code) << c.args[0];
        EXPECT_TRUE(std::regex_search(out, std::regex(c.out))) << c.args[0] << ": " << out;
        EXPECT_TRUE(std::regex_search(err, std::regex(c.err))) << c.args[0] << ": " << err;
    }
    int code = -1;
    EXPECT_FALSE(unixshared::AnswerWithoutRunning(Parse({"/c"}), &code));
}

}  // namespace
