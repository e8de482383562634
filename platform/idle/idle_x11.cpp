// The idle time from the X server's MIT-SCREEN-SAVER extension: the time since the last input
// the server saw, which what keeps a session awake (XResetScreenSaver, xdg-screensaver reset)
// also resets. Asked once when the idle time could first be reached, then again at the moment
// it could be reached next: one wake-up per idle period at most. The connection is watched
// between the questions, so that the server's end ends the starter at once.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <glib-unix.h>
#include <glib.h>

#include "platform/idle/idle_sources.h"
#include "platform/unix/translation.h"

namespace {

Display* display = nullptr;
XScreenSaverInfo* info = nullptr;
std::uint32_t wantedMs = 0;
guint timer = 0;

int ConnectionLost(Display*) { idle::SourceLost(N_("the X server went away")); }

void AskIn(std::uint32_t ms);

gboolean Ask(gpointer) {
    timer = 0;
    XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
    if (info->idle >= wantedMs) {
        idle::IdleReached();
    } else {
        AskIn(wantedMs - static_cast<std::uint32_t>(info->idle));
    }
    return G_SOURCE_REMOVE;
}

// Whatever the server sends (it is asked for no events); its end calls ConnectionLost.
gboolean Readable(gint, GIOCondition, gpointer) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
    return G_SOURCE_CONTINUE;
}

void AskIn(std::uint32_t ms) {
    if (timer != 0) {
        g_source_remove(timer);
    }
    timer = g_timeout_add(ms, Ask, nullptr);
}

}  // namespace

namespace idle {

bool OpenX11(const char* displayName, std::uint32_t idleMs) {
    display = XOpenDisplay(displayName);
    int event = 0, error = 0;
    if (display == nullptr) {
        return false;
    }
    if (!XScreenSaverQueryExtension(display, &event, &error) ||
        (info = XScreenSaverAllocInfo()) == nullptr) {
        XCloseDisplay(display);
        display = nullptr;
        return false;
    }
    XSetIOErrorHandler(ConnectionLost);
    g_unix_fd_add(ConnectionNumber(display),
                  static_cast<GIOCondition>(G_IO_IN | G_IO_ERR | G_IO_HUP), Readable, nullptr);
    wantedMs = idleMs;
    Ask(nullptr);
    return true;
}

// The idle time counts from the run's end, even where no input ended it: a saver that cannot
// run is not started again at once.
void RearmX11() { AskIn(wantedMs); }

}  // namespace idle
