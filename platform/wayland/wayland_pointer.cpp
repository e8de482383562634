// A pointer for the Wayland tests: a virtual pointer device on the compositor's seat (or the
// seat named as the argument), driven by lines on standard input, each answered "ok" once the
// compositor has it:
//   to X Y W H     the pointer to (X, Y) of a layout W x H pixels large
//   by DX DY       the pointer moved by (DX, DY)
//   click          the left button pressed and released
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

const char* wantedSeat = nullptr;
wl_seat* seat = nullptr;
zwlr_virtual_pointer_manager_v1* manager = nullptr;

void SeatCapabilities(void*, wl_seat*, std::uint32_t) {}

void SeatName(void*, wl_seat* named, const char* name) {
    if (wantedSeat != nullptr && std::strcmp(name, wantedSeat) == 0) {
        seat = named;
    }
}

const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};

void Global(void*, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && version >= 2) {
        auto* found =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 2));
        wl_seat_add_listener(found, &kSeatListener, nullptr);
        if (wantedSeat == nullptr && seat == nullptr) {
            seat = found;
        }
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

}  // namespace

int main(int argc, char** argv) {
    wantedSeat = argc > 1 ? argv[1] : nullptr;
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fputs("wayland_pointer: no compositor\n", stderr);
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &kRegistryListener, nullptr);
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);  // the seats' names
    if (wantedSeat != nullptr && seat == nullptr) {
        std::fprintf(stderr, "wayland_pointer: no seat %s\n", wantedSeat);
        return 1;
    }
    if (manager == nullptr) {
        std::fputs("wayland_pointer: the compositor has no virtual pointers\n", stderr);
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);
    std::puts("ok");
    std::fflush(stdout);
    char line[128];
    std::uint32_t time = 1;
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        unsigned x = 0, y = 0, w = 0, h = 0;
        int dx = 0, dy = 0;
        time += 10;
        if (std::sscanf(line, "to %u %u %u %u", &x, &y, &w, &h) == 4) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, time, x, y, w, h);
        } else if (std::sscanf(line, "by %d %d", &dx, &dy) == 2) {
            zwlr_virtual_pointer_v1_motion(pointer, time, wl_fixed_from_int(dx),
                                           wl_fixed_from_int(dy));
        } else if (std::strncmp(line, "click", 5) == 0) {
            zwlr_virtual_pointer_v1_button(pointer, time, BTN_LEFT, 1);
            zwlr_virtual_pointer_v1_frame(pointer);
            zwlr_virtual_pointer_v1_button(pointer, time + 5, BTN_LEFT, 0);
        } else {
            std::fprintf(stderr, "wayland_pointer: cannot read '%s'\n", line);
            return 2;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
        std::puts("ok");
        std::fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
