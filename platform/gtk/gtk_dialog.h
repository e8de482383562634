// What the GTK dialog, its Cairo preview surface and its system calls share: the dialog's
// drawing contexts and the display it opens on.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "platform/handles.h"

namespace gtk {

// The preview surface's context, apart from the X11 backend's contexts; frame contexts are the
// addresses of FrameContext records.
constexpr platform::DrawContext kSurfaceContext{0x500};

// A drawing context on the preview frame: a Cairo context while the frame paints itself, or
// none outside painting, when a copy into it asks the frame to paint itself again.
struct FrameContext {
    cairo_t* cairo;
    void* frame;  // the frame's widget
};

platform::DrawContext ToContext(FrameContext* frame);
FrameContext* FrameFromContext(platform::DrawContext context);

// Asks the preview frame to paint itself again soon; the paint copies the surface anew.
void RepaintFrame(const FrameContext& frame);

// Opens the dialog on the Wayland compositor ($WAYLAND_DISPLAY) rather than on the X display;
// for a dialog no X11 host window owns. Called before the dialog is shown.
void UseWayland();

// Opens the dialog on the X display of that name (empty or null: $DISPLAY); the default.
void UseX11Display(const char* name);

// Opens GTK on the display chosen, once; false when there is none (the dialog then says so).
bool OpenToolkit();

// The desktop's font resolution on the display GTK opened, for the text canvas.
std::int32_t DesktopDotsPerInch();

// True when the dialog could not be shown since the last call (said on standard error then).
bool TakeDialogFailure();

}  // namespace gtk
