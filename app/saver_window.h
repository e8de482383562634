// The saver window's life as the core sees it: start, tick, resize, stop, and the input that
// asks it to close. Each backend's window procedure or event loop is a thin adapter over these.
#pragma once

#include <cstdint>

#include "platform/handles.h"

// ---- lifecycle ----

// Creation: the glyph sheet into its memory context, the rain columns with the frame timer,
// then the cursor hidden.
void StartSaverWindow(platform::Window window);

// One timer expiry, whatever its id: one frame of rain.
void TickSaverWindow(platform::Window window);

// A new client size: sets the visible extent of the cell grid, clamped to maxColumns - 1 and
// maxRows - 1, and resets every column beyond it in ascending order.
void ResizeSaverWindow(std::int32_t width, std::int32_t height);

// The display's scale changed (dpi, 96 at a scale of 1; 0 asks the window's display), or the
// window grew past the screen its grid was fixed from: the grid is fixed again for a screen of
// width x height at the cell size that now follows, the sheet drawn at that size, the columns
// made anew and the frame timer started again; then the size change. A change that keeps the
// grid is only the size change. True when the grid was made anew: what the window shows is
// then the old rain, for the backend to blank.
bool RescaleSaverWindow(platform::Window window, std::int32_t dpi, std::int32_t width,
                        std::int32_t height);

// Destruction: the frame timer killed, the glyph sheet released, the loop asked to end with 0.
// rainColumns stays until the process ends.
void StopSaverWindow(platform::Window window);

// ---- input and closing ----

// Input asks for the close of the saver window, or, in a monitor's run, of its owner, which
// verifies the password and ends every run.

// Any key press: a close request.
void SaverKeyPressed(platform::Window window);

// A left, right or middle button press: the cursor nudged off the press point, then a close
// request.
void SaverButtonPressed(platform::Window window);

// The window has appeared: where the cursor stands now is where it was first seen, so the very
// first movement counts (a system need not send a move of its own when a window appears).
void SaverWindowShown(platform::Window window);

// Mouse movement: records the start position the first time, then asks to close once the
// cursor stands more than 3 pixels (summed over both axes) from it.
void SaverCursorMoved(platform::Window window);

// Activation change; wParam 0 (deactivation) runs the movement test, any other value nothing.
void SaverActivationChanged(platform::Window window, std::uint32_t wParam);

// A queued close request: destroys the window when the password verification allows; a
// monitor's run passes it on to its owner instead.
void SaverCloseRequested(platform::Window window);

// Non-zero to allow closing. The NT family always allows; the 95/98 family asks the system's
// verifier, loaded for this request only, and refuses when it is missing.
std::int32_t VerifySaverPassword(platform::Window window);

// ---- movement test state ----

struct SaverInput {
    platform::Point startCursorPos{0, 0};
    bool startCursorKnown = false;  // set once, never cleared
};

extern SaverInput saverInput;

// Back to the start-up state (saverOwner included), for tests.
void ResetSaverInput();
