// The idle starter's sources of the session's idle time. Each asks the desktop, never an input
// device, and calls IdleReached() from the main loop when the user has been idle for the time
// it was opened with. Each Open answers false, having changed nothing, where the session does
// not offer it.
#pragma once

#include <cstdint>

namespace idle {

// Called by the source in charge when the idle time is reached (idle_main.cpp).
void IdleReached();

// Called by a source when the user is active again, where the desktop may have left the saver
// without keyboard focus: the saver it started gets a moment to end by its own input rules,
// and is then ended.
void UserActive();

// Ends the starter with 1 and a message on standard error, ending any saver it started first:
// the source lost its connection to the desktop.
[[noreturn]] void SourceLost(const char* what);

// The compositor's idle notifications on $WAYLAND_DISPLAY: ext-idle-notify-v1, else
// org_kde_kwin_idle. The compositor honours its idle inhibitors (a playing video) in both.
bool OpenWayland(std::uint32_t idleMs);

// GNOME's compositor on the session bus: an idle watch of org.gnome.Mutter.IdleMonitor, and,
// where gnome-session runs, its idle inhibitors asked when the watch fires. Mutter can map a
// window that appears without input (as the saver does here) without keyboard focus; a
// user-active watch set when the saver starts reports the key that window cannot see.
bool OpenGnome(std::uint32_t idleMs);

// The X server's MIT-SCREEN-SAVER idle time on the display (null: $DISPLAY).
bool OpenX11(const char* displayName, std::uint32_t idleMs);

// After a saver run ended, however it ended: the source that was opened starts the next one
// once the user has been idle for the time again, counted from now.
void RearmWayland();
void RearmGnome();
void RearmX11();

}  // namespace idle
