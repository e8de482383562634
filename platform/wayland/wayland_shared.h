// What the Wayland front end's files share: the drawing process's connection with the globals it
// bound, the one output it covers, and the exit codes by which it tells the coordinator why it
// ended.
#pragma once

#include <wayland-client.h>

#include <cstdint>

#include "platform/handles.h"
#include "platform/unix/event_loop.h"

struct zwlr_layer_shell_v1;
struct xdg_wm_base;
struct zxdg_output_manager_v1;
struct zwp_relative_pointer_manager_v1;
struct zwp_relative_pointer_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;

namespace wayland {

// Exit codes of a drawing process besides 0 (input ended the saver, or SIGTERM).
constexpr int kExitFailed = 1;
constexpr int kExitOutputChanged = 3;   // its output went away or changed its mode or scale
constexpr int kExitCompositorGone = 4;  // the connection broke

// The environment variable that makes glyphrain-wayland a drawing process: "GLOBAL:FD:INDEX",
// the registry name of its output, the inherited descriptor of the shared pointer record and
// the output's number among those the coordinator started.
constexpr const char* kDrawVariable = "GLYPHRAIN_WAYLAND_DRAW";

struct Output {
    wl_output* output = nullptr;
    std::uint32_t globalName = 0;
    std::int32_t x = 0;  // its place in the compositor's layout, in logical pixels (xdg-output's)
    std::int32_t y = 0;
    std::int32_t modeWidth = 0;  // the current mode, in physical pixels
    std::int32_t modeHeight = 0;
    std::int32_t transform = 0;
    std::int32_t scale = 1;
    std::int32_t logicalWidth = 0;  // its size in the layout (xdg-output's); 0 when not told
    std::int32_t logicalHeight = 0;
    bool described = false;  // the first done event came
};

// A seat and the devices of it the saver listens to; the listeners' data.
struct Seat {
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    zwp_relative_pointer_v1* relative = nullptr;  // the pointer's own movements, where offered
};
constexpr int kMaxSeats = 8;

struct Client {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;  // the outputs' places in the layout
    zwp_relative_pointer_manager_v1* relativePointers = nullptr;  // the pointer's own movements
    wp_viewporter* viewporter = nullptr;  // a surface's size apart from its buffer's
    wp_fractional_scale_manager_v1* fractionalScales = nullptr;  // the scale a surface should take
    Seat seats[kMaxSeats];
    int seatCount = 0;
    Output output;
    std::uint32_t wantedOutput = 0;
    bool outputChanged = false;  // gone, or a new mode or scale: the grid no longer fits
};

Client& C();

// Connects to $WAYLAND_DISPLAY, binds the globals a drawing process needs and waits until the
// output with this registry name has described itself. False, with a line on standard error,
// when something is missing.
bool ConnectForOutput(std::uint32_t outputGlobal);

// The output's size in physical pixels as it is shown (rotated modes swapped).
platform::Size OutputPixels();

// The output's scale in 120ths (180 at 1.5): its physical size over its size in the layout,
// where the compositor scales it by a fraction and a surface can be given a buffer of another
// size; else its whole scale.
std::int32_t OutputScale120();

// Maps the shared record of where the pointer was first seen; false when fd is not one.
bool MapPointerRecord(int fd);

// The global position where the pointer was first seen on any output: records now when nobody
// has, and returns whichever came first.
platform::Point FirstPointerSighting(platform::Point now);

// Adds a movement of the pointer, in 24.8 fixed-point pixels, to the sum of every movement any
// drawing process was told of, and returns that sum in whole pixels.
platform::Point PointerMovedBy(wl_fixed_t dx, wl_fixed_t dy);

// What CursorPosition answers: the pointer in the compositor's layout, as this process last
// heard of it.
void SetReportedCursor(platform::Point at);

// A compositor connection in the event loop (event_loop.h): what came is dispatched before the
// timers, requests are sent before the wait (waiting for POLLOUT while the compositor does not
// take them: never blocked on it), and a read prepared before it is read or given up after it.
struct DisplaySource {
    wl_display* display = nullptr;
    void (*lost)() = nullptr;  // the connection broke
    bool prepared = false;
};

// The loop's source for a connection; dispatch may be wrapped by the caller.
unixshared::LoopSource LoopSourceFor(DisplaySource& display);
void DispatchDisplay(unixshared::LoopSource& source);

// Binds the seat's pointer and keyboard, as they come and go, to the saver window's input
// handlers (wayland_input.cpp).
void WatchSeat(Seat& seat);

// The surface the saver draws on, for the input handlers to recognise.
wl_surface* SaverSurface();

}  // namespace wayland
