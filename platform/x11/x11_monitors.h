// Every monitor of the X screen a screen of its own: the standalone saver draws the first monitor
// in its own window and starts one hosted run of itself per other monitor, in a window made for
// it (monitors past unixshared::kMaxMonitorIndex get the window alone, black); it alone takes the
// input and ends them all. A hosted run told it is such a monitor sizes its grid from its window.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace x11 {

struct MonitorArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

bool operator==(const MonitorArea& a, const MonitorArea& b);

// The monitors of the screen: RandR 1.5 monitors, else Xinerama's screens, else the whole
// screen; clipped to the screen, in reading order (top to bottom, then left to right), every
// one of them. Monitors that overlap (clones at other resolutions, an area shown twice) are one
// area, the box around them, drawn once. Empty only without a display.
std::vector<MonitorArea> ListMonitors();

// What ListMonitors makes of the areas a server reports for a screen of the given size.
std::vector<MonitorArea> ArrangeMonitors(const std::vector<MonitorArea>& found,
                                         const MonitorArea& screen);

// ---- what the entry point sets up ----

// Standalone saver mode covers every monitor; a run for another monitor is started as this
// program with these arguments, then -window-id ID -monitor N.
void CoverEveryMonitor(std::vector<std::string> arguments);

// This hosted run draws monitor N (1 or more) of a saver covering several, in window.
void DrawAsMonitor(std::uint32_t window, std::int32_t index);

// The area the cell grid is fixed from: the first monitor when covering every monitor, the
// window of a monitor's hosted run, else the whole screen.
MonitorArea GridScreen();

// ---- what the saver's own window does (x11_window.cpp) ----

// Where the saver's own window goes: the first monitor, or the whole screen.
MonitorArea OwnWindowArea();

// Once the saver's window has its grabs: a window and a hosted run for every other monitor, and
// monitor changes followed from now on. The invisible cursor goes on each window.
void StartOtherMonitors(::Window own, Cursor invisible);

// Handles a change of the screen's monitors; false for any event that is not one.
bool MonitorEvent(const XEvent& event);

// Takes the end of monitor runs (SIGCHLD came): each is started again, with a throttle; one
// that keeps ending ends the saver.
void ReapMonitorRuns();

// Why the saver ended early for its monitors, for standard error; null when it did not.
const char* MonitorFailure();

// Ends every other monitor's run and waits for it, then destroys its window.
void EndOtherMonitors();

}  // namespace x11
