// What every Linux front end shares behind the seam's window timers: the monotonic clock the
// loops wait on and the table of a window's repeating timers. No display here: each front end's
// loop asks the table how long to wait and fires what is due.
#pragma once

#include <cstdint>

namespace unixshared {

// Milliseconds of the monotonic clock: never steps back.
std::int64_t NowMs();

// A window's repeating timers, as many at once as the core could start.
class TimerTable {
public:
    // Starts the timer with this id, or starts it anew with this interval when it runs; false
    // when every place is taken.
    bool Start(std::uint32_t id, std::uint32_t intervalMs);
    void Stop(std::uint32_t id);
    void StopAll();

    // Makes every running timer due now, its later expiries an interval apart from then: a
    // window that has just become visible draws its first frame at once.
    void DueNow();

    // How long a loop waits for the next timer, for poll: -1 with none running, 0 once one is due.
    int PollTimeout() const;

    // Calls tick() once for every timer that is due while mayFire() holds, however late: a late
    // timer's expiries do not pile up.
    template <typename MayFire, typename Tick>
    void FireDue(MayFire mayFire, Tick tick) {
        const std::int64_t now = NowMs();
        for (Timer& timer : timers_) {
            if (!timer.active || timer.dueMs > now || !mayFire()) {
                continue;
            }
            timer.dueMs += timer.intervalMs;
            if (timer.dueMs <= now) {
                timer.dueMs = now + timer.intervalMs;
            }
            tick();
        }
    }

private:
    struct Timer {
        std::uint32_t id = 0;
        std::uint32_t intervalMs = 0;
        std::int64_t dueMs = 0;
        bool active = false;
    };
    static constexpr int kCapacity = 4;
    Timer timers_[kCapacity];
};

}  // namespace unixshared
