/*
 * Keeps a window's repeating timers in a fixed table of deadlines on the monotonic clock. Start
 * and DueNow set deadlines, and PollTimeout turns the earliest into a wait for poll. Stopping just
 * clears a place's active flag, which frees it for Start.
 */
#include "platform/unix/window_timers.h"

#include <time.h>

namespace unixshared {

std::int64_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool TimerTable::Start(std::uint32_t id, std::uint32_t intervalMs) {
    Timer* free = nullptr;
    for (Timer& timer : timers_) {
        if (timer.active && timer.id == id) {
            free = &timer;
            break;
        }
        // The free place is just remembered, as the id may still be running in a later one.
        if (!timer.active && free == nullptr) {
            free = &timer;
        }
    }
    if (free == nullptr) {
        return false;
    }
    *free = Timer{id, intervalMs, NowMs() + intervalMs, true};
    return true;
}

void TimerTable::Stop(std::uint32_t id) {
    for (Timer& timer : timers_) {
        if (timer.active && timer.id == id) {
            timer.active = false;
        }
    }
}

void TimerTable::StopAll() {
    for (Timer& timer : timers_) {
        timer.active = false;
    }
}

void TimerTable::DueNow() {
    const std::int64_t now = NowMs();
    for (Timer& timer : timers_) {
        if (timer.active) {
            timer.dueMs = now;
        }
    }
}

int TimerTable::PollTimeout() const {
    std::int64_t due = -1;
    for (const Timer& timer : timers_) {
        if (timer.active && (due < 0 || timer.dueMs < due)) {
            due = timer.dueMs;
        }
    }
    if (due < 0) {
        return -1;
    }
    // A deadline already past gives 0, because poll takes a negative timeout as a wait without
    // end.
    const std::int64_t wait = due - NowMs();
    return wait < 0 ? 0 : static_cast<int>(wait);
}

}  // namespace unixshared
