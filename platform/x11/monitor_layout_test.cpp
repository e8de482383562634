// The monitors the saver covers, from what an X server reports: clipped to the screen, clones
// and overlapping monitors drawn once, in reading order, every one of them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/x11_monitors.h"

namespace {

using x11::MonitorArea;

// Each case hands its monitors to ArrangeMonitors with the same 1890 by 900 screen and compares
// the whole vector, so the order and number of the areas count as much as their edges.
TEST(X11Monitors, ArrangesWhatTheServerReports) {
    const MonitorArea screen{0, 0, 1890, 900};
    struct Case {
        const char* what;
        std::vector<MonitorArea> found;
        std::vector<MonitorArea> expected;
    };
    // In the chained case the first two areas join to x 0 to 1100; the third starts at 1050, so it
    // overlaps that union though not the first area, and the bounding box grows to 1450 by 700.
    // Clipping works on edges: 1890 - 1500 leaves 390 of a width of 1000.
    const Case cases[] = {
        {"none", {}, {}},
        {"side by side, listed right first",
         {{1000, 0, 890, 900}, {0, 0, 1000, 760}},
         {{0, 0, 1000, 760}, {1000, 0, 890, 900}}},
        {"above and below",
         {{0, 450, 1890, 450}, {0, 0, 1890, 450}},
         {{0, 0, 1890, 450}, {0, 450, 1890, 450}}},
        {"a clone of the first", {{0, 0, 1000, 900}, {0, 0, 1000, 900}}, {{0, 0, 1000, 900}}},
        {"a clone at a lower resolution",
         {{0, 0, 1000, 900}, {0, 0, 640, 480}},
         {{0, 0, 1000, 900}}},
        {"overlapping, and a third overlapping what they make",
         {{0, 0, 600, 400}, {500, 0, 600, 400}, {1050, 300, 400, 400}, {1500, 0, 300, 300}},
         {{0, 0, 1450, 700}, {1500, 0, 300, 300}}},
        {"touching edges do not overlap",
         {{0, 0, 945, 900}, {945, 0, 945, 900}},
         {{0, 0, 945, 900}, {945, 0, 945, 900}}},
        {"beyond the right and bottom edges", {{1500, 700, 1000, 1000}}, {{1500, 700, 390, 200}}},
        {"left of and above the screen", {{-100, -50, 300, 200}}, {{0, 0, 200, 150}}},
        {"off the screen, empty or negative",
         {{1890, 0, 100, 100}, {0, 900, 10, 10}, {5, 5, 0, 10}, {5, 5, 10, -3}, {-500, 0, 400, 9}},
         {}},
        {"sizes that would overflow",
         {{2147483600, 0, 2147483600, 100}, {0, 0, 2147483647, 2147483647}},
         {{0, 0, 1890, 900}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(x11::ArrangeMonitors(c.found, screen), c.expected) << c.what;
    }
}

TEST(X11Monitors, KeepsEveryMonitor) {
    std::vector<MonitorArea> found;
    // The strips are listed right to left, x from 1580 down to 0. Each touches the next and
    // together they fill exactly 1600, so nothing is clipped.
    for (int i = 0; i < 80; ++i) {
        found.push_back({(79 - i) * 20, 0, 20, 900});
    }
    const std::vector<MonitorArea> arranged = x11::ArrangeMonitors(found, {0, 0, 1600, 900});
    // Joining touching strips or capping the count would fail here.
    ASSERT_EQ(arranged.size(), found.size());
    for (std::size_t i = 0; i < arranged.size(); ++i) {
        EXPECT_EQ(arranged[i].x, static_cast<int>(i) * 20);  // from the left
    }
}

}  // namespace
