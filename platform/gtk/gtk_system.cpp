// The settings dialog's part of platform/system.h and of the saver's seam, on the display GTK
// opened: the screen's size and the single-instance test (x11_desktop.cpp's, on GTK's own X
// connection). The front door runs the saver in another executable, so the saver's calls
// linked here from the core are never made.
#include <algorithm>

#include "platform/frame.h"
#include "platform/gtk/gtk_dialog.h"
#include "platform/saver_host.h"
#include "platform/system.h"
// Last: Xlib's macros (None, Bool ...) would clash with the names above.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/x11/x11_desktop.h"

namespace {

// GTK's X connection, when the dialog is on an X display.
::Display* XDisplayOf(GdkDisplay* display) {
    return display != nullptr && GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_xdisplay(display)
                                                             : nullptr;
}

}  // namespace

namespace gtk {

std::int32_t DesktopDotsPerInch() {
    return x11::DesktopFontResolution(OpenToolkit() ? XDisplayOf(gdk_display_get_default())
                                                    : nullptr);
}

}  // namespace gtk

namespace platform {

Size PrimaryScreenSize() {
    if (!gtk::OpenToolkit()) {
        return Size{0, 0};
    }
    GdkDisplay* display = gdk_display_get_default();
    if (::Display* x = XDisplayOf(display)) {
        return Size{DisplayWidth(x, DefaultScreen(x)), DisplayHeight(x, DefaultScreen(x))};
    }
    // Elsewhere, what every monitor covers, in device pixels.
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle area{};
        gdk_monitor_get_geometry(monitor, &area);
        const int scale = gdk_monitor_get_scale_factor(monitor);
        right = std::max(right, (area.x + area.width) * scale);
        bottom = std::max(bottom, (area.y + area.height) * scale);
    }
    return Size{right, bottom};
}

bool TopLevelWindowExists(const char* className, const char* title) {
    ::Display* x = gtk::OpenToolkit() ? XDisplayOf(gdk_display_get_default()) : nullptr;
    return x != nullptr && x11::SaverShown(x, DefaultScreen(x), 0, className, title);
}

void SetSaverRunning(bool) {}

std::int32_t RunSaverWindow(const SaverTarget&) { return 0; }

void CopyBlock(DrawContext, std::int32_t, std::int32_t, std::int32_t, std::int32_t, DrawContext,
               std::int32_t, std::int32_t) {}

}  // namespace platform
