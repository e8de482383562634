// The idle time from the Wayland compositor: an idle notification of ext-idle-notify-v1, or of
// KDE's older org_kde_kwin_idle (sway 1.7, Plasma 5), on the seat. Both are told once per
// idle period, with a "resumed" between, so nothing here counts or wakes up while waiting.
// After each saver run the notification is made anew, which counts from its making: a run
// that ended without input is followed by another after the idle time, as on X11.
#include <glib-unix.h>
#include <wayland-client.h>

#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"
#include "platform/idle/idle_sources.h"
#include "platform/unix/translation.h"

namespace {

struct Wayland {
    wl_display* display = nullptr;
    wl_seat* seat = nullptr;
    ext_idle_notifier_v1* notifier = nullptr;
    org_kde_kwin_idle* kdeIdle = nullptr;
    std::uint32_t idleMs = 0;
    ext_idle_notification_v1* notification = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout = nullptr;
};

Wayland way;

void Global(void*, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
    // The first seat announced is kept and later ones are passed over, so the idle time is that of
    // one seat.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && way.seat == nullptr) {
        way.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
        way.notifier = static_cast<ext_idle_notifier_v1*>(
            wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
        way.kdeIdle = static_cast<org_kde_kwin_idle*>(
            wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    }
}

// libwayland calls through every entry of a listener and aborts on a null one, so events that need
// no action still have a function.
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

void Idled(void*, ext_idle_notification_v1*) { idle::IdleReached(); }
void Resumed(void*, ext_idle_notification_v1*) {}
const ext_idle_notification_v1_listener kNotificationListener = {Idled, Resumed};

void KdeIdle(void*, org_kde_kwin_idle_timeout*) { idle::IdleReached(); }
void KdeResumed(void*, org_kde_kwin_idle_timeout*) {}
const org_kde_kwin_idle_timeout_listener kKdeListener = {KdeIdle, KdeResumed};

// The notification for the next idle period, replacing the last one.
void Notify() {
    if (way.notifier != nullptr) {
        if (way.notification != nullptr) {
            ext_idle_notification_v1_destroy(way.notification);
        }
        way.notification =
            ext_idle_notifier_v1_get_idle_notification(way.notifier, way.idleMs, way.seat);
        ext_idle_notification_v1_add_listener(way.notification, &kNotificationListener, nullptr);
    } else {
        if (way.kdeTimeout != nullptr) {
            org_kde_kwin_idle_timeout_release(way.kdeTimeout);
        }
        way.kdeTimeout = org_kde_kwin_idle_get_idle_timeout(way.kdeIdle, way.seat, way.idleMs);
        org_kde_kwin_idle_timeout_add_listener(way.kdeTimeout, &kKdeListener, nullptr);
    }
    wl_display_flush(way.display);
}

gboolean Readable(gint, GIOCondition condition, gpointer) {
    if ((condition & G_IO_IN) != 0 ? wl_display_dispatch(way.display) < 0
                                   : (condition & (G_IO_ERR | G_IO_HUP)) != 0) {
        idle::SourceLost(N_("the Wayland compositor went away"));
    }
    wl_display_flush(way.display);
    return G_SOURCE_CONTINUE;
}

}  // namespace

namespace idle {

bool OpenWayland(std::uint32_t idleMs) {
    way.display = wl_display_connect(nullptr);
    if (way.display == nullptr) {
        return false;
    }
    wl_registry* registry = wl_display_get_registry(way.display);
    wl_registry_add_listener(registry, &kRegistryListener, nullptr);
    if (wl_display_roundtrip(way.display) < 0 || way.seat == nullptr ||
        (way.notifier == nullptr && way.kdeIdle == nullptr)) {
        wl_display_disconnect(way.display);  // what was bound goes with the connection
        way = Wayland{};
        return false;
    }
    way.idleMs = idleMs;
    Notify();
    g_unix_fd_add(wl_display_get_fd(way.display),
                  static_cast<GIOCondition>(G_IO_IN | G_IO_ERR | G_IO_HUP), Readable, nullptr);
    return true;
}

void RearmWayland() { Notify(); }

}  // namespace idle
