// The event loop, and the seam's timer, close-request and quit calls on it.
#include "platform/unix/event_loop.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include "app/saver_window.h"
#include "platform/saver_host.h"
#include "platform/unix/end_signals.h"

namespace unixshared {

namespace {

// Each round of Run goes through source dispatch, close requests, due timers, source prepare, the
// poll, source ready and finally signals. Handlers and the seam's calls only change this object's
// timers, counter and quit flag, which Run checks between steps. Run never clears the quit flag,
// so a loop that has quit needs Reset before it can run again.
EventLoop loop;

// Every signal that has come, each once.
void ReadSignals(int fd, const LoopHandlers& handlers, const EventLoop& from) {
    signalfd_siginfo info{};
    // The descriptor is non-blocking, so the read fails once the queue is empty and ends the loop.
    // Signals left after a quit are drained but not delivered.
    while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (handlers.signal != nullptr && !from.Quitting()) {
            handlers.signal(handlers.data, static_cast<int>(info.ssi_signo));
        }
    }
}

}  // namespace

EventLoop& Loop() { return loop; }

bool StopSaverWindow(bool& alive, platform::Window window) {
    if (!alive) {
        return false;
    }
    // Cleared before the core's handler runs, so a nested call returns false instead of running it
    // twice.
    alive = false;
    ::StopSaverWindow(window);
    // Comes last so that timers started by the handler are stopped as well.
    loop.Timers().StopAll();
    return true;
}

void EventLoop::Quit(std::int32_t code) {
    quit_ = true;
    quitCode_ = code;
}

void EventLoop::Reset() {
    timers_.StopAll();
    closeRequests_ = 0;
    quit_ = false;
    quitCode_ = 0;
}

void EventLoop::Run(const LoopHandlers& handlers, LoopSource* sources, int count) {
    const int signalFd = CatchSignals();
    pollfd fds[kMaxSources + 1];
    // Keeps the signal entry at fds[count] inside the array of five.
    count = count < kMaxSources ? count : kMaxSources;
    while (!quit_) {
        for (int i = 0; i < count && !quit_; ++i) {
            if (sources[i].dispatch != nullptr) {
                sources[i].dispatch(sources[i]);
            }
        }
        while (!quit_ && closeRequests_ > 0) {
            --closeRequests_;
            if (handlers.closeRequested != nullptr) {
                handlers.closeRequested(handlers.data);
            }
        }
        if (quit_) {
            break;
        }
        // A late timer is one tick, not a burst of them.
        auto mayTick = [this, &handlers] {
            return !quit_ && (handlers.mayTick == nullptr || handlers.mayTick(handlers.data));
        };
        timers_.FireDue(mayTick, [&handlers] { handlers.tick(handlers.data); });
        // A tick may have posted a close request; going round again handles it before any wait.
        if (quit_ || closeRequests_ > 0) {
            continue;
        }
        bool wait = true;
        // Goes on after a source refuses, because every source's ready is called below and expects
        // its prepare to have run.
        for (int i = 0; i < count; ++i) {
            if (sources[i].prepare != nullptr && !sources[i].prepare(sources[i])) {
                wait = false;
            }
        }
        for (int i = 0; i < count; ++i) {
            fds[i] = pollfd{sources[i].fd, sources[i].events, 0};
        }
        fds[count] = pollfd{signalFd, POLLIN, 0};
        // A refused prepare polls with 0; otherwise the next timer sets the limit. While ticks are
        // held back the wait is unlimited, as a due timer that may not fire would make the loop
        // spin.
        const int timeout = !wait ? 0 : mayTick() ? timers_.PollTimeout() : -1;
        const int ready = poll(fds, static_cast<nfds_t>(count + 1), timeout);
        for (int i = 0; i < count; ++i) {
            // Called after every wait, an interrupted one too: a source that prepared a read
            // gives it up here.
            if (sources[i].ready != nullptr) {
                sources[i].ready(sources[i], ready > 0 ? fds[i].revents : 0);
            }
        }
        if (ready > 0 && (fds[count].revents & POLLIN) != 0) {
            ReadSignals(signalFd, handlers, *this);
        }
    }
}

}  // namespace unixshared

namespace platform {

bool StartWindowTimer(Window, std::uint32_t id, std::uint32_t intervalMs) {
    // As on Windows, intervals below 10 ms run at 10 ms.
    return unixshared::Loop().Timers().Start(id, intervalMs < 10 ? 10 : intervalMs);
}

void StopWindowTimer(Window, std::uint32_t id) { unixshared::Loop().Timers().Stop(id); }

void PostCloseRequest(Window) { unixshared::Loop().PostClose(); }

void PostQuit(std::int32_t code) { unixshared::Loop().Quit(code); }

}  // namespace platform
