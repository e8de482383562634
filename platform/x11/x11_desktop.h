// What any program of ours asks of the desktop on an X display: the single-instance test
// (whether a saver runs, by its claim on the screen or by its window's class and title) and the
// font resolution. Only Xlib: the settings dialog asks them on GTK's connection.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

namespace x11 {

// The selection a standalone saver owns while it runs, named for the screen as the manager
// selections of the desktop conventions are (WM_S0 ...).
Atom SaverSelection(::Display* display, int screen);

// True when a saver of another process (its claim owned by a window other than `own`) holds the
// screen's claim, or a top-level window has the class and the title.
bool SaverShown(::Display* display, int screen, ::Window own, const char* className,
                const char* title);

// The desktop's font resolution (Xft.dpi), as every toolkit on the display uses it; 96 without
// one (or a display), since the physical size that X reports is rarely true.
std::int32_t DesktopFontResolution(::Display* display);

}  // namespace x11
