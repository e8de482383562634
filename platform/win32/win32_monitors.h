// Monitors past the main one: the saver's own run starts a run of this program for each and owns
// them; each such run passes its input on to the owner's window and ends with the owner.
#pragma once

#include <windows.h>

#include <cstdint>

namespace win32 {

// The saver's own run, its window shown: one run per monitor other than the main one, each on
// this thread's desktop and, where the system has job objects, in a job that ends it with this
// process. Nothing where the system cannot list its monitors (95, NT 4) or has one.
void StartMonitorRuns(HWND owner);

// Ends the runs StartMonitorRuns started: closing their job ends them at once. Without a job
// they end by themselves once this process has gone.
void EndMonitorRuns();

// A monitor's scale changed under the window (WM_DPICHANGED, dpi its new dots per inch): the
// window keeps covering its monitor and its grid is made anew at the cell size that follows.
void FollowDpiChange(HWND window, std::int32_t dpi);

// The display changed (WM_DISPLAYCHANGE: a resolution, a monitor added, moved or removed). A
// monitor's run ends, since its monitor may be gone; the saver's own window covers the main
// monitor as it now is, and, where it started runs, starts one for every other monitor there
// is now.
void FollowDisplayChange(HWND window);

// A monitor's run: the handle, inherited from the owner, of the process it ends with.
void WatchOwnerProcess(std::uint32_t handle);

// A monitor's run: the message loop, which also destroys the window once the owner's process
// has ended, its window has gone or the handle cannot be waited on. Returns the quit code.
std::int32_t RunMonitorLoop(HWND window, HWND owner);

}  // namespace win32
