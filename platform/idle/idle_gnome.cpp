// The idle time from GNOME's compositor: an idle watch of org.gnome.Mutter.IdleMonitor on the
// session bus, which fires each time the user has been idle for the time, and a one-time
// user-active watch set as each saver run starts. The monitor's owner on the bus is followed:
// a compositor that ends takes its watches along, and one that comes back on the same bus gets
// them anew. The monitor knows nothing of idle inhibitors; where gnome-session runs, its
// IsInhibited is asked when the watch fires, and while an inhibitor holds, again after each
// idle time (at most kInhibitedRetryS) while the user stays idle.
#include <gio/gio.h>

#include <cstring>

#include "platform/idle/idle_sources.h"
#include "platform/unix/translation.h"

namespace {

constexpr const char* kMonitorName = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kMonitorPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kSessionName = "org.gnome.SessionManager";
constexpr guint kInhibitIdle = 8;  // gnome-session's flag for "the session must not go idle"
constexpr guint kInhibitedRetryS = 30;

GDBusConnection* bus = nullptr;
guint watchId = 0;  // 0 while no compositor offers the monitor
guint activeWatchId = 0;
std::uint32_t wantedMs = 0;
guint retry = 0;  // the timer that asks the idle time again

// The reply's one value, or null (the call failed).
GVariant* Call(const char* name, const char* path, const char* interface, const char* method,
               GVariant* arguments, const GVariantType* reply) {
    return g_dbus_connection_call_sync(bus, name, path, interface, method, arguments, reply,
                                       G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
}

// Whether gnome-session holds an idle inhibitor; no gnome-session, none.
bool Inhibited() {
    GVariant* reply = Call(kSessionName, "/org/gnome/SessionManager", kSessionName, "IsInhibited",
                           g_variant_new("(u)", kInhibitIdle), G_VARIANT_TYPE("(b)"));
    if (reply == nullptr) {
        return false;
    }
    gboolean inhibited = FALSE;
    g_variant_get(reply, "(b)", &inhibited);
    g_variant_unref(reply);
    return inhibited != FALSE;
}

// 0 when the monitor does not answer: its owner's end is followed on the bus.
std::uint64_t IdleTimeMs() {
    GVariant* reply = Call(kMonitorName, kMonitorPath, kMonitorName, "GetIdletime", nullptr,
                           G_VARIANT_TYPE("(t)"));
    if (reply == nullptr) {
        return 0;
    }
    guint64 ms = 0;
    g_variant_get(reply, "(t)", &ms);
    g_variant_unref(reply);
    return ms;
}

gboolean AskAgain(gpointer);

void AskAgainIn(guint ms) {
    if (retry != 0) {
        g_source_remove(retry);
    }
    retry = g_timeout_add(ms, AskAgain, nullptr);
}

// The next input, whichever window has the keyboard; one watch at a time.
void WatchUserActive() {
    if (activeWatchId != 0) {
        GVariant* reply = Call(kMonitorName, kMonitorPath, kMonitorName, "RemoveWatch",
                               g_variant_new("(u)", activeWatchId), nullptr);
        if (reply != nullptr) {
            g_variant_unref(reply);
        }
        activeWatchId = 0;
    }
    GVariant* reply = Call(kMonitorName, kMonitorPath, kMonitorName, "AddUserActiveWatch", nullptr,
                           G_VARIANT_TYPE("(u)"));
    if (reply != nullptr) {
        g_variant_get(reply, "(u)", &activeWatchId);
        g_variant_unref(reply);
    }
}

void Consider() {
    if (!Inhibited()) {
        WatchUserActive();
        idle::IdleReached();
    } else {
        const guint idleS = wantedMs / 1000;
        AskAgainIn((idleS < kInhibitedRetryS ? idleS : kInhibitedRetryS) * 1000);
    }
}

// Still idle (no new input, which fires the watch anew), and the inhibitor gone?
gboolean AskAgain(gpointer) {
    retry = 0;
    if (watchId != 0 && IdleTimeMs() >= wantedMs) {
        Consider();
    }
    return G_SOURCE_REMOVE;
}

// The idle watch on the monitor's current owner; false when it does not answer.
bool AddIdleWatch() {
    GVariant* reply =
        Call(kMonitorName, kMonitorPath, kMonitorName, "AddIdleWatch",
             g_variant_new("(t)", static_cast<guint64>(wantedMs)), G_VARIANT_TYPE("(u)"));
    if (reply == nullptr) {
        return false;
    }
    g_variant_get(reply, "(u)", &watchId);
    g_variant_unref(reply);
    return true;
}

// A compositor ended (its watches with it) or one came: the watch is set on the new one, which
// counts the idle time from its own start.
void OwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                  GVariant* parameters, gpointer) {
    const gchar* name = nullptr;
    const gchar* oldOwner = nullptr;
    const gchar* newOwner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    if (std::strcmp(name, kMonitorName) != 0) {
        return;  // a name below the monitor's
    }
    if (*oldOwner != '\0') {
        watchId = 0;
        activeWatchId = 0;
    }
    if (*newOwner != '\0' && watchId == 0) {
        AddIdleWatch();
    }
}

void WatchFired(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer) {
    guint id = 0;
    g_variant_get(parameters, "(u)", &id);
    if (id == watchId) {
        Consider();
    } else if (id == activeWatchId && id != 0) {
        activeWatchId = 0;
        idle::UserActive();
    }
}

void BusClosed(GDBusConnection*, gboolean, GError*, gpointer) {
    idle::SourceLost(N_("the session bus went away"));
}

}  // namespace

namespace idle {

bool OpenGnome(std::uint32_t idleMs) {
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) {
        return false;
    }
    wantedMs = idleMs;
    // Subscribed first: a watch of a short time could fire before the call returns, and a
    // compositor could end in between.
    g_dbus_connection_signal_subscribe(bus, kMonitorName, kMonitorName, "WatchFired", kMonitorPath,
                                       nullptr, G_DBUS_SIGNAL_FLAGS_NONE, WatchFired, nullptr,
                                       nullptr);
    g_dbus_connection_signal_subscribe(bus, "org.freedesktop.DBus", "org.freedesktop.DBus",
                                       "NameOwnerChanged", "/org/freedesktop/DBus", kMonitorName,
                                       G_DBUS_SIGNAL_FLAGS_MATCH_ARG0_NAMESPACE, OwnerChanged,
                                       nullptr, nullptr);
    if (!AddIdleWatch()) {
        g_object_unref(bus);
        bus = nullptr;
        return false;
    }
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    g_signal_connect(bus, "closed", G_CALLBACK(BusClosed), nullptr);
    return true;
}

// The idle time counts again from the run's end, as on X11: a run that ended without input
// (killed, or failed) is followed by another once the user has stayed idle that long.
void RearmGnome() { AskAgainIn(wantedMs); }

}  // namespace idle
