// The one event loop of every Linux saver process: the descriptors of its display server or
// terminal, the window's timers, the caught signals and the close requests, in one poll. It
// answers the seam's timer, close-request and quit calls (saver_host.h) for every front end.
// Nothing it does blocks but the poll itself, so an end signal is read however stuck the other
// side is: a front end's descriptors are non-blocking, and what they cannot take waits for
// POLLOUT.
#pragma once

#include <poll.h>

#include <cstdint>

#include "platform/handles.h"
#include "platform/unix/window_timers.h"

namespace unixshared {

// A descriptor the loop waits on, with what the front end does around each wait.
struct LoopSource {
    int fd = -1;  // negative: not waited on this time
    short events = POLLIN;
    void* data = nullptr;
    // Before the timers: handles what has arrived already (events read but not yet handled).
    void (*dispatch)(LoopSource& source) = nullptr;
    // Just before the wait: sends what is queued and sets fd and events. False when events
    // arrived meanwhile: the loop then looks once more without waiting.
    bool (*prepare)(LoopSource& source) = nullptr;
    // After every wait, with what came on fd (0 for nothing).
    void (*ready)(LoopSource& source, short revents) = nullptr;
};

// What the loop calls back; each may end the loop with Quit.
struct LoopHandlers {
    void* data = nullptr;
    void (*tick)(void* data) = nullptr;  // a window timer is due
    // Whether a due timer may tick now (null: always); while not, the loop waits for its
    // descriptors alone.
    bool (*mayTick)(void* data) = nullptr;
    void (*closeRequested)(void* data) = nullptr;      // a close request was posted
    void (*signal)(void* data, int signal) = nullptr;  // a caught signal came (end_signals.h)
};

class EventLoop {
public:
    static constexpr int kMaxSources = 4;

    TimerTable& Timers() { return timers_; }
    void PostClose() { ++closeRequests_; }
    void Quit(std::int32_t code);
    bool Quitting() const { return quit_; }
    std::int32_t QuitCode() const { return quitCode_; }

    // Back to the start, for a new saver window: no timers, no close requests, not quitting.
    void Reset();

    // Runs until Quit: close requests first (posted by handlers, handled here, never inside
    // them), then the timers that are due, then one wait on the sources and the signals caught
    // (CatchSignals).
    void Run(const LoopHandlers& handlers, LoopSource* sources, int count);

private:
    TimerTable timers_;
    int closeRequests_ = 0;
    bool quit_ = false;
    std::int32_t quitCode_ = 0;
};

// The process's loop: one saver window per process.
EventLoop& Loop();

// What every front end's DestroySaverWindow does first: once only (alive turns false), the
// core's destruction handler inside the call, as on Windows, and the window's timers stopped.
// False when the window was gone already.
bool StopSaverWindow(bool& alive, platform::Window window);

}  // namespace unixshared
