// Fake saver host: records timers, requests and context use instead of running a window.
#include <string>

#include "platform/fake/fake.h"
#include "platform/saver_host.h"

namespace fake {

namespace {
// Plays the saver's window from one HostState: calls change its timers, counters and flags, and
// scripts set its answers and read the results through Host(). Calls that act on the window are
// recorded before the state changes, so a refused timer start still shows in the record, while
// DisplayDpi only answers. No window handle is checked, since all windows share this state.
HostState state;
}  // namespace

HostState& Host() { return state; }

void ResetHost() { state = HostState{}; }

}  // namespace fake

namespace platform {

std::int32_t RunSaverWindow(const SaverTarget& target) {
    fake::Record([&] {
        return target.hostWindow == 0 ? std::string("RunSaverWindow()")
                                      : "RunSaverWindow(" + std::to_string(target.hostWindow) + ")";
    });
    return fake::Host().runSaverWindowResult;
}

bool StartWindowTimer(Window, std::uint32_t id, std::uint32_t intervalMs) {
    fake::Record([&] {
        return "StartWindowTimer(" + std::to_string(id) + "," + std::to_string(intervalMs) + ")";
    });
    // A refused start leaves the map alone: a timer already running under this id keeps its old
    // interval.
    if (!fake::Host().timerStarts) {
        return false;
    }
    // Keyed by id, so starting a running timer again replaces its interval and adds no second one.
    fake::Host().timers[id] = intervalMs;
    return true;
}

void StopWindowTimer(Window, std::uint32_t id) {
    fake::Record([&] { return "StopWindowTimer(" + std::to_string(id) + ")"; });
    fake::Host().timers.erase(id);
}

void PostCloseRequest(Window window) {
    fake::Record("PostCloseRequest()");
    ++fake::Host().closeRequests;
    fake::Host().closeTarget = window;
}

void DestroySaverWindow(Window) {
    fake::Record("DestroySaverWindow()");
    ++fake::Host().destroyed;
}

void PostQuit(std::int32_t code) {
    fake::Record([&] { return "PostQuit(" + std::to_string(code) + ")"; });
    fake::Host().quitPosted = true;
    fake::Host().quitCode = code;
}

std::int32_t DisplayDpi(Window) { return fake::Host().displayDpi; }

void HideCursor() {
    fake::Record("HideCursor()");
    fake::Host().cursorHidden = true;
}

DrawContext AcquireWindowContext(Window) {
    fake::Record("AcquireWindowContext()");
    ++fake::Host().contextsHeld;
    return fake::kWindowContext;
}

void ReleaseWindowContext(Window, DrawContext) {
    fake::Record("ReleaseWindowContext()");
    // Not held at zero: a release without an acquire leaves -1, so the imbalance stays visible.
    --fake::Host().contextsHeld;
}

}  // namespace platform
