// Services of the window that hosts the running saver: its timer, close and destroy requests,
// cursor, drawing context and the loop that runs it.
#pragma once

#include <cstdint>

#include "platform/handles.h"

namespace platform {

// Where saver mode draws: its own full-screen window, which takes the input that ends it; a
// window a screen-saver host made, whose input belongs to the host; or, for a run the saver
// started for a monitor past the main one, a saver window of its own over that monitor, whose
// input is passed on to the main saver window.
struct SaverTarget {
    std::uint32_t hostWindow = 0;  // 0: the saver's own window
    Rect monitorArea{0, 0, 0, 0};  // empty: not a monitor's run
    Window ownerWindow{};          // a monitor's run: the main saver window
};

// Registers the saver class, creates and shows the saver window for the target (or attaches to
// the host's window) and runs its message loop until the window is destroyed. The saver's own
// window on a system with several monitors starts a run for each other monitor when the core
// asks for it (CoversOtherMonitors) and ends them with itself; a monitor's run also ends once
// its owner has gone. Returns the quit code, or 0 at once when the class or the window cannot
// be made.
std::int32_t RunSaverWindow(const SaverTarget& target);

// Starts a repeating timer with this id on the window; every expiry reaches the window's timer
// handler. False when the timer could not be started.
bool StartWindowTimer(Window window, std::uint32_t id, std::uint32_t intervalMs);

// Stops the timer with this id on the window.
void StopWindowTimer(Window window, std::uint32_t id);

// Queues a close request (both parameters 0) to the window, which may belong to another run of
// the saver; it is handled later by that window's loop.
void PostCloseRequest(Window window);

// Destroys the window; its destruction handler runs inside this call.
void DestroySaverWindow(Window window);

// Asks the loop to end with this code once the current handler returns.
void PostQuit(std::int32_t code);

// Hides the cursor (no cursor shape).
void HideCursor();

// The dots per inch of the display the window shows on, 96 at a scale of 1 (and where the
// display says none); 0 where the cells are the display's own (a terminal's character cells).
std::int32_t DisplayDpi(Window window);

// The drawing context of a window (none for the screen), and its release.
DrawContext AcquireWindowContext(Window window);
void ReleaseWindowContext(Window window, DrawContext context);

}  // namespace platform
