// Every seat's pointer and keyboard on the saver's surface, decoded into the core's input
// handlers: a key, a left, middle or right button, or the pointer moving. Where the compositor
// reports the pointer's own movements (relative-pointer), their sum over every drawing process
// is the distance moved: the position a surface is entered at is not always where the pointer
// is (mutter reports a stale one when a new window appears under a still pointer). Elsewhere
// the pointer is placed in the compositor's layout (the output's position plus the surface's
// coordinates), so that its first sighting on any output is the one point every drawing
// process measures from.
#include <linux/input-event-codes.h>
#include <unistd.h>

#include "app/saver_window.h"
#include "platform/wayland/wayland_shared.h"
#include "relative-pointer-unstable-v1-client-protocol.h"

namespace {

constexpr auto kSaverHandle = static_cast<platform::Window>(1);

bool seenHere = false;

platform::Point InLayout(wl_fixed_t x, wl_fixed_t y) {
    const wayland::Output& o = wayland::C().output;
    return platform::Point{o.x + wl_fixed_to_int(x), o.y + wl_fixed_to_int(y)};
}

void PointerAt(platform::Point now) {
    if (!seenHere) {
        // The core takes its first sighting as the start; tell it the one every process shares.
        seenHere = true;
        const platform::Point first = wayland::FirstPointerSighting(now);
        wayland::SetReportedCursor(first);
        SaverCursorMoved(kSaverHandle);
        if (first.x == now.x && first.y == now.y) {
            return;
        }
    }
    wayland::SetReportedCursor(now);
    SaverCursorMoved(kSaverHandle);
}

void PointerEnter(void* data, wl_pointer* p, std::uint32_t serial, wl_surface* surface,
                  wl_fixed_t x, wl_fixed_t y) {
    if (surface == nullptr || surface != wayland::SaverSurface()) {
        return;
    }
    wl_pointer_set_cursor(p, serial, nullptr, 0, 0);  // no cursor over the rain
    if (static_cast<wayland::Seat*>(data)->relative == nullptr) {
        PointerAt(InLayout(x, y));
    }
}

void PointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}

void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    const bool measuredApart = static_cast<wayland::Seat*>(data)->relative != nullptr;
    if (wayland::SaverSurface() != nullptr && !measuredApart) {
        PointerAt(InLayout(x, y));
    }
}

void PointerButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                   std::uint32_t state) {
    // Left, middle and right; the wheel and extra buttons do not end the saver.
    if (state == WL_POINTER_BUTTON_STATE_PRESSED && wayland::SaverSurface() != nullptr &&
        (button == BTN_LEFT || button == BTN_RIGHT || button == BTN_MIDDLE)) {
        SaverButtonPressed(kSaverHandle);
    }
}

void PointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void PointerAxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

const wl_pointer_listener kPointerListener = {
    PointerEnter, PointerLeave,      PointerMotion,   PointerButton,       PointerAxis,
    PointerFrame, PointerAxisSource, PointerAxisStop, PointerAxisDiscrete, PointerAxisValue120};

// The keymap is not needed: every key ends the saver. Its descriptor is ours to close.
void KeyboardKeymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) {
    close(fd);
}

void KeyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void KeyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}

void KeyboardKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t state) {
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED && wayland::SaverSurface() != nullptr) {
        SaverKeyPressed(kSaverHandle);
    }
}

void KeyboardModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                       std::uint32_t, std::uint32_t) {}
void KeyboardRepeat(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

// The movement as the pointer made it (accelerated, as the cursor would have followed it), sent
// only while the pointer is over this client's surface.
void RelativeMotion(void*, zwp_relative_pointer_v1*, std::uint32_t, std::uint32_t, wl_fixed_t dx,
                    wl_fixed_t dy, wl_fixed_t, wl_fixed_t) {
    if (wayland::SaverSurface() != nullptr) {
        if (!seenHere) {
            // The core takes its first sighting as the start: where every process starts from.
            seenHere = true;
            wayland::SetReportedCursor(platform::Point{0, 0});
            SaverCursorMoved(kSaverHandle);
        }
        wayland::SetReportedCursor(wayland::PointerMovedBy(dx, dy));
        SaverCursorMoved(kSaverHandle);
    }
}

const zwp_relative_pointer_v1_listener kRelativeListener = {RelativeMotion};

const wl_keyboard_listener kKeyboardListener = {KeyboardKeymap, KeyboardEnter,     KeyboardLeave,
                                                KeyboardKey,    KeyboardModifiers, KeyboardRepeat};

void SeatCapabilities(void* data, wl_seat* seat, std::uint32_t caps) {
    wayland::Seat& s = *static_cast<wayland::Seat*>(data);
    if ((caps & WL_SEAT_CAPABILITY_POINTER) != 0 && s.pointer == nullptr) {
        s.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(s.pointer, &kPointerListener, &s);
        if (wayland::C().relativePointers != nullptr) {
            s.relative = zwp_relative_pointer_manager_v1_get_relative_pointer(
                wayland::C().relativePointers, s.pointer);
            zwp_relative_pointer_v1_add_listener(s.relative, &kRelativeListener, &s);
        }
    } else if ((caps & WL_SEAT_CAPABILITY_POINTER) == 0 && s.pointer != nullptr) {
        if (s.relative != nullptr) {
            zwp_relative_pointer_v1_destroy(s.relative);
            s.relative = nullptr;
        }
        wl_pointer_release(s.pointer);
        s.pointer = nullptr;
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && s.keyboard == nullptr) {
        s.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(s.keyboard, &kKeyboardListener, &s);
    } else if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) == 0 && s.keyboard != nullptr) {
        wl_keyboard_release(s.keyboard);
        s.keyboard = nullptr;
    }
}

void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};

}  // namespace

namespace wayland {

void WatchSeat(Seat& seat) { wl_seat_add_listener(seat.seat, &kSeatListener, &seat); }

}  // namespace wayland
