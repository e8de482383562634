// The Linux front ends' window timer table: its places, restarts, late expiries and the first
// expiry brought forward.
#include "platform/unix/window_timers.h"

#include <gtest/gtest.h>
#include <time.h>

namespace {

int Fire(unixshared::TimerTable& timers, bool may = true) {
    int ticks = 0;
    timers.FireDue([may] { return may; }, [&ticks] { ++ticks; });
    return ticks;
}

TEST(WindowTimers, FourPlacesRestartsInPlaceAndStops) {
    unixshared::TimerTable timers;
    EXPECT_EQ(timers.PollTimeout(), -1);
    for (std::uint32_t id = 1; id <= 4; ++id) {
        EXPECT_TRUE(timers.Start(id, 100000));
    }
    EXPECT_FALSE(timers.Start(5, 100000));
    EXPECT_TRUE(timers.Start(2, 50000));  // a running id keeps its place with the new interval
    EXPECT_GT(timers.PollTimeout(), 40000);
    EXPECT_LE(timers.PollTimeout(), 50000);
    timers.Stop(3);
    EXPECT_TRUE(timers.Start(5, 100000));
    timers.StopAll();
    EXPECT_EQ(timers.PollTimeout(), -1);
    EXPECT_EQ(Fire(timers), 0);
}

TEST(WindowTimers, ALateTimerTicksOnceAndWaitsAWholeIntervalAgain) {
    unixshared::TimerTable timers;
    ASSERT_TRUE(timers.Start(7, 100));
    const timespec late{0, 450 * 1000 * 1000};  // four and a half intervals
    nanosleep(&late, nullptr);
    EXPECT_EQ(timers.PollTimeout(), 0);
    EXPECT_EQ(Fire(timers, false), 0);  // held back: still due
    EXPECT_EQ(timers.PollTimeout(), 0);
    EXPECT_EQ(Fire(timers), 1);
    EXPECT_EQ(Fire(timers), 0);  // the missed expiries do not follow
    EXPECT_LE(timers.PollTimeout(), 100);
}

TEST(WindowTimers, DueNowFiresOnceAtOnceThenKeepsTheInterval) {
    unixshared::TimerTable timers;
    EXPECT_TRUE(timers.Start(1, 100000));
    timers.DueNow();
    EXPECT_EQ(timers.PollTimeout(), 0);
    EXPECT_EQ(Fire(timers), 1);
    EXPECT_EQ(Fire(timers), 0);
    EXPECT_GT(timers.PollTimeout(), 90000);  // the next one a whole interval later
    timers.StopAll();
    timers.DueNow();  // a stopped timer stays stopped
    EXPECT_EQ(timers.PollTimeout(), -1);
}

}  // namespace
