// The drawing process's Wayland connection (the globals it binds, the output it covers, the
// shared record of the pointer's first sighting), any connection in the event loop, and the Wayland
// part of platform/system.h (linux_system.cpp has the rest).
#include <poll.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/system.h"
#include "platform/unix/front_door.h"
#include "platform/unix/translation.h"
#include "platform/wayland/wayland_shared.h"
#include "relative-pointer-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// Where the pointer was first seen, packed x:y and flipped so that 0 means "not yet", and the
// sum of its movements: shared by every drawing process, so that the three-pixel rule measures
// from one point.
struct PointerRecord {
    // Written once, by the compare-exchange in FirstPointerSighting; later callers read the point
    // stored there.
    std::atomic<std::uint64_t> first;
    std::atomic<std::int32_t> movedX;  // 24.8 fixed point
    std::atomic<std::int32_t> movedY;
};
// Flips the top bit of each half, so the point 0:0 packs to 0x8000000080000000 and stays distinct
// from an unset record. The one point that would pack to 0 has both coordinates at the lowest
// 32-bit value.
constexpr std::uint64_t kPackFlip = 0x8000000080000000ull;

wayland::Client client;
PointerRecord* pointerRecord = nullptr;
// Static storage starts zeroed, which is the "not yet" state.
PointerRecord localRecord;  // when no record is shared
platform::Point reportedCursor{0, 0};

std::uint64_t Pack(platform::Point p) {
    // Each coordinate goes through uint32 before it is widened. A y of -1 then fills the low half
    // with 0xFFFFFFFF and does not spread its sign into x's half.
    return ((std::uint64_t{static_cast<std::uint32_t>(p.x)} << 32) |
            static_cast<std::uint32_t>(p.y)) ^
           kPackFlip;
}

platform::Point Unpack(std::uint64_t packed) {
    packed ^= kPackFlip;
    return platform::Point{static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32)),
                           static_cast<std::int32_t>(static_cast<std::uint32_t>(packed))};
}

// The geometry's x and y are the layout position only for some compositors (wlroots sends 0):
// xdg-output's logical position stands over them where it is offered.
void OutputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                    std::int32_t, std::int32_t, const char*, const char*, std::int32_t transform) {
    wayland::Client& c = *static_cast<wayland::Client*>(data);
    wayland::Output& o = c.output;
    // The first description is not a change: described is set by the done event that closes it, so
    // a difference counts from then on.
    if (o.described && transform != o.transform) {
        c.outputChanged = true;
    }
    if (c.outputManager == nullptr) {
        o.x = x;
        o.y = y;
    }
    o.transform = transform;
}

void LogicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    wayland::Client& c = *static_cast<wayland::Client*>(data);
    c.output.x = x;
    c.output.y = y;
}

// A new size in the layout with the same mode is a new fractional scale.
void LogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    wayland::Client& c = *static_cast<wayland::Client*>(data);
    wayland::Output& o = c.output;
    // A width of 0 means that no logical size has come yet, so the first one is stored without
    // being taken for a change.
    if (o.logicalWidth > 0 && (width != o.logicalWidth || height != o.logicalHeight)) {
        c.outputChanged = true;
    }
    o.logicalWidth = width;
    o.logicalHeight = height;
}
// libwayland calls the listener's entry for each event that arrives and aborts on a null one, so
// events of no interest need an empty handler too.
void LogicalDone(void*, zxdg_output_v1*) {}
void LogicalText(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kLogicalListener = {LogicalPosition, LogicalSize, LogicalDone,
                                                  LogicalText, LogicalText};

void OutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                std::int32_t height, std::int32_t) {
    wayland::Client& c = *static_cast<wayland::Client*>(data);
    // A compositor may list modes the output is not using; their sizes must not replace the
    // current one.
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) {
        return;
    }
    wayland::Output& o = c.output;
    if (o.described && (width != o.modeWidth || height != o.modeHeight)) {
        c.outputChanged = true;
    }
    o.modeWidth = width;
    o.modeHeight = height;
}

// Ends a batch of output events. ConnectForOutput waits for this flag, and the handlers above
// compare new values with the old ones once it is set.
void OutputDone(void* data, wl_output*) {
    static_cast<wayland::Client*>(data)->output.described = true;
}

void OutputScale(void* data, wl_output*, std::int32_t factor) {
    wayland::Client& c = *static_cast<wayland::Client*>(data);
    wayland::Output& o = c.output;
    if (o.described && factor != o.scale) {
        c.outputChanged = true;
    }
    // A factor below 1 is stored as 1, so that OutputScale120 does not multiply it into zero or
    // less.
    o.scale = factor > 0 ? factor : 1;
}

void OutputText(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone,
                                            OutputScale,    OutputText, OutputText};

// The serial goes back unchanged; a compositor may treat a client that does not answer pings as
// hung.
void WmBasePing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }

const xdg_wm_base_listener kWmBaseListener = {WmBasePing};

// Runs for each global the registry announces, first during the opening roundtrip of
// ConnectForOutput. Globals may come in any order, so nothing here relies on another being bound
// already.
void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    wayland::Client& c = *static_cast<wayland::Client*>(data);
    // Binding above the offered version is a protocol error, and binding above the listed one
    // could bring events the code does not expect. A wl_output offered at version 4 is bound at 2,
    // one offered at 1 stays at 1.
    auto bind = [&](const wl_interface* type, std::uint32_t highest) {
        return wl_registry_bind(registry, name, type, version < highest ? version : highest);
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        c.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        c.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        c.layerShell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 3));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        c.wmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
        xdg_wm_base_add_listener(c.wmBase, &kWmBaseListener, nullptr);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        c.outputManager =
            static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 2));
    } else if (std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0) {
        c.relativePointers = static_cast<zwp_relative_pointer_manager_v1*>(
            bind(&zwp_relative_pointer_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        c.viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
        c.fractionalScales = static_cast<wp_fractional_scale_manager_v1*>(
            bind(&wp_fractional_scale_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 &&
               c.seatCount < wayland::kMaxSeats) {
        // Every seat: input on any of them ends the saver.
        wayland::Seat& seat = c.seats[c.seatCount++];
        seat.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wayland::WatchSeat(seat);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && name == c.wantedOutput) {
        c.output.globalName = name;
        // Version 2 is the first with the done and scale events, and described depends on done.
        c.output.output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        wl_output_add_listener(c.output.output, &kOutputListener, &c);
    }
}

void GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    wayland::Client& c = *static_cast<wayland::Client*>(data);
    // The removal is handled as a change, which also ends the wait in ConnectForOutput for an
    // output that will no longer describe itself.
    if (name == c.wantedOutput) {
        c.outputChanged = true;
    }
}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

}  // namespace

namespace wayland {

Client& C() { return client; }

namespace {

// Announces the intent to read before the loop polls. Once prepared is true, exactly one
// wl_display_read_events or wl_display_cancel_read must follow, here on a failed flush or else in
// DisplayReady.
bool PrepareDisplay(unixshared::LoopSource& source) {
    auto& d = *static_cast<DisplaySource*>(source.data);
    if (wl_display_prepare_read(d.display) != 0) {
        return false;  // events arrived meanwhile: dispatched first
    }
    d.prepared = true;
    source.events = POLLIN;
    if (wl_display_flush(d.display) < 0) {
        // EAGAIN just means that the socket's buffer is full. Other errors end the connection, and
        // the announced read is withdrawn before lost() is called.
        if (errno != EAGAIN) {
            wl_display_cancel_read(d.display);
            d.prepared = false;
            d.lost();
            return false;
        }
        source.events |= POLLOUT;  // the rest goes once the compositor takes it
    }
    return true;
}

void DisplayReady(unixshared::LoopSource& source, short revents) {
    auto& d = *static_cast<DisplaySource*>(source.data);
    if (!d.prepared) {
        return;
    }
    d.prepared = false;
    // Input is read even when a hang-up is reported with it, so the last events are not dropped.
    // The read uses up the announced intent whether it succeeds or fails, hence no cancel on this
    // path. It only queues events; DispatchDisplay runs their handlers.
    if ((revents & POLLIN) != 0) {
        if (wl_display_read_events(d.display) < 0) {
            d.lost();
        }
        return;
    }
    wl_display_cancel_read(d.display);
    if ((revents & (POLLERR | POLLHUP)) != 0) {
        d.lost();
    }
}

}  // namespace

// Runs the handlers of events already queued, without reading the socket. The queue must be
// emptied this way before wl_display_prepare_read can succeed.
void DispatchDisplay(unixshared::LoopSource& source) {
    auto& d = *static_cast<DisplaySource*>(source.data);
    if (wl_display_dispatch_pending(d.display) < 0) {
        d.lost();
    }
}

unixshared::LoopSource LoopSourceFor(DisplaySource& display) {
    unixshared::LoopSource source;
    source.fd = wl_display_get_fd(display.display);
    // The source keeps this address, so the DisplaySource must outlive it and stay where it is.
    source.data = &display;
    source.dispatch = DispatchDisplay;
    source.prepare = PrepareDisplay;
    source.ready = DisplayReady;
    return source;
}

// The first roundtrip collects the globals, the second the events of the objects bound in it.
// Connection and protocol failures are reported through Fail; an output that is absent or has
// changed meanwhile gives false without a message.
bool ConnectForOutput(std::uint32_t outputGlobal) {
    client.display = wl_display_connect(nullptr);
    if (client.display == nullptr) {
        unixshared::Fail(_("cannot connect to the Wayland compositor"));
        return false;
    }
    client.wantedOutput = outputGlobal;
    client.registry = wl_display_get_registry(client.display);
    wl_registry_add_listener(client.registry, &kRegistryListener, &client);
    if (wl_display_roundtrip(client.display) < 0) {
        unixshared::Fail(_("the Wayland compositor did not answer"));
        return false;
    }
    if (client.compositor == nullptr || client.shm == nullptr ||
        (client.layerShell == nullptr && client.wmBase == nullptr)) {
        unixshared::Fail(
            _("the Wayland compositor offers neither layer-shell nor xdg-shell surfaces"));
        return false;
    }
    // Waits until the first roundtrip is over, because the output may be announced before the
    // manager or after it.
    if (client.outputManager != nullptr && client.output.output != nullptr) {
        zxdg_output_v1* logical =
            zxdg_output_manager_v1_get_xdg_output(client.outputManager, client.output.output);
        zxdg_output_v1_add_listener(logical, &kLogicalListener, &client);
    }
    // The output (and its place) describe themselves in the events that answer the requests.
    if (wl_display_roundtrip(client.display) < 0) {
        unixshared::Fail(_("the Wayland compositor did not answer"));
        return false;
    }
    // One roundtrip need not bring the done event, so this repeats until the output is described
    // or removed.
    while (client.output.output != nullptr && !client.output.described && !client.outputChanged) {
        if (wl_display_roundtrip(client.display) < 0) {
            unixshared::Fail(_("the Wayland compositor did not answer"));
            return false;
        }
    }
    return client.output.output != nullptr && !client.outputChanged;
}

// The quarter-turn transforms are the odd values 1, 3, 5 and 7. A mode of 1920 by 1080 with
// transform 1 gives 1080 by 1920.
platform::Size OutputPixels() {
    const Output& o = client.output;
    // 90 and 270 degrees, flipped or not, show the mode on its side.
    const bool sideways = (o.transform & 1) != 0;
    return sideways ? platform::Size{o.modeHeight, o.modeWidth}
                    : platform::Size{o.modeWidth, o.modeHeight};
}

// The scale in 120ths, so 120 is one to one. A mode 1366 wide shown 1093 wide gives (163920 + 546)
// / 1093 = 150, which is 1.25; without the added half it would come out as 149.
std::int32_t OutputScale120() {
    const Output& o = client.output;
    const platform::Size pixels = OutputPixels();
    if (client.viewporter != nullptr && o.logicalWidth > 0 && o.logicalHeight > 0 &&
        pixels.width > 0 && pixels.height > 0) {
        // Rounded to the 120th, as the compositor's own scales are.
        const std::int64_t scale =
            (std::int64_t{pixels.width} * 120 + o.logicalWidth / 2) / o.logicalWidth;
        // A result outside 1 to 8 times is dropped for the output's whole-number scale, where a
        // factor of 2 gives 240.
        if (scale >= 120 && scale <= 120 * 8) {
            return static_cast<std::int32_t>(scale);
        }
    }
    return 120 * o.scale;
}

bool MapPointerRecord(int fd) {
    // MAP_SHARED makes the atomics' changes visible to the other processes that map the same file.
    // On failure pointerRecord stays as it was, and the functions below use localRecord while it
    // is null.
    void* shared = mmap(nullptr, sizeof(PointerRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (shared == MAP_FAILED) {
        return false;
    }
    pointerRecord = static_cast<PointerRecord*>(shared);
    return true;
}

platform::Point FirstPointerSighting(platform::Point now) {
    PointerRecord* record = pointerRecord != nullptr ? pointerRecord : &localRecord;
    std::uint64_t expected = 0;
    // Testing for 0 and storing are one atomic step, so of several processes that see the pointer
    // at once just one sets the point. For the others the failed exchange loads the stored value
    // into expected.
    if (record->first.compare_exchange_strong(expected, Pack(now))) {
        return now;
    }
    return Unpack(expected);
}

platform::Point PointerMovedBy(wl_fixed_t dx, wl_fixed_t dy) {
    PointerRecord* record = pointerRecord != nullptr ? pointerRecord : &localRecord;
    // fetch_add returns the sum before this movement, so dx is added again for the new total.
    // Summing in fixed point keeps the fractions: two moves of half a pixel, 128 each, make 256,
    // one whole pixel, while converting each first would give 0.
    const std::int32_t x = record->movedX.fetch_add(dx) + dx;
    const std::int32_t y = record->movedY.fetch_add(dy) + dy;
    return platform::Point{wl_fixed_to_int(x), wl_fixed_to_int(y)};
}

void SetReportedCursor(platform::Point at) { reportedCursor = at; }

}  // namespace wayland

namespace platform {

// The output this process covers is its whole screen.
Size PrimaryScreenSize() { return wayland::OutputPixels(); }

// Wayland has no request that asks for the pointer's position, so this is the last one given to
// SetReportedCursor, or 0:0 before that.
Point CursorPosition() { return reportedCursor; }

// Clients cannot move the pointer on Wayland; the core's nudge on a button changes nothing.
void MoveCursor(Point) {}

// The coordinator's lock file is the single-instance test; a drawing process runs beside its
// siblings by design.
bool TopLevelWindowExists(const char*, const char*) { return false; }

void SetSaverRunning(bool) {}

}  // namespace platform
