// The X11 front end's display connection, its graphics contexts and the desktop's font
// resolution.
#include <X11/Xutil.h>

#include "platform/unix/pango_text_canvas.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_shared.h"

namespace x11 {

namespace {

Connection connection;
bool opened = false;
GC copyGC = nullptr;
GC blackGC = nullptr;
int lastError = 0;

// Errors are remembered, not fatal: a host may destroy its window while a frame is on the way.
int RememberError(::Display*, XErrorEvent* event) {
    lastError = event->error_code;
    return 0;
}

// Graphics contexts are made on a pixmap of the drawing depth, which a host's window may give
// other than the screen's default.
GC MakeGC(unsigned long mask, XGCValues* values) {
    Connection& c = X();
    if (c.display == nullptr) {
        return nullptr;
    }
    const Pixmap probe = XCreatePixmap(c.display, c.root, 1, 1, static_cast<unsigned>(c.depth));
    GC gc = XCreateGC(c.display, probe, mask, values);
    XFreePixmap(c.display, probe);
    return gc;
}

void FreePixmap(unsigned long pixmap) {
    ForgetTiles(pixmap);
    if (connection.display != nullptr) {
        XFreePixmap(connection.display, pixmap);
    }
}

std::int32_t DesktopDotsPerInch() { return DesktopFontResolution(connection.display); }

}  // namespace

bool OpenDisplay(const char* name) {
    if (!opened) {
        opened = true;
        ::Display* display = XOpenDisplay(name);
        if (display != nullptr) {
            connection.display = display;
            connection.screen = DefaultScreen(display);
            connection.visual = DefaultVisual(display, connection.screen);
            connection.depth = DefaultDepth(display, connection.screen);
            connection.root = RootWindow(display, connection.screen);
            connection.colormap = DefaultColormap(display, connection.screen);
            XSetErrorHandler(RememberError);
            unixshared::SetServerImageRelease(FreePixmap);
            unixshared::SetDotsPerInchSource(DesktopDotsPerInch);
        }
    }
    return connection.display != nullptr;
}

Connection& X() {
    OpenDisplay(nullptr);
    return connection;
}

void CloseDisplay() {
    if (connection.display != nullptr) {
        ForgetTiles(0);
        unixshared::ReleaseAll();
        XCloseDisplay(connection.display);
    }
    connection = Connection{};
    copyGC = nullptr;
    blackGC = nullptr;
    opened = false;
}

unsigned long PixelOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const Connection& c = X();
    const Visual* visual = c.visual;
    if (visual != nullptr && (visual->c_class == TrueColor || visual->c_class == DirectColor)) {
        // Scale each 8-bit channel into its mask, whatever the mask's width and position.
        auto channel = [](std::uint8_t value, unsigned long mask) {
            if (mask == 0) {
                return 0ul;
            }
            int shift = 0;
            while (((mask >> shift) & 1ul) == 0) {
                ++shift;
            }
            const unsigned long max = mask >> shift;
            return ((value * max + 127) / 255) << shift;
        };
        return channel(red, visual->red_mask) | channel(green, visual->green_mask) |
               channel(blue, visual->blue_mask);
    }
    XColor colour{};
    colour.red = static_cast<unsigned short>(red * 257);
    colour.green = static_cast<unsigned short>(green * 257);
    colour.blue = static_cast<unsigned short>(blue * 257);
    if (c.display != nullptr && XAllocColor(c.display, c.colormap, &colour) != 0) {
        return colour.pixel;
    }
    return c.display != nullptr ? BlackPixel(c.display, c.screen) : 0;
}

GC CopyGC() {
    if (copyGC == nullptr) {
        XGCValues values{};
        values.graphics_exposures = False;  // copies from pixmaps never need expose replies
        copyGC = MakeGC(GCGraphicsExposures, &values);
    }
    return copyGC;
}

GC BlackGC() {
    if (blackGC == nullptr) {
        XGCValues values{};
        values.foreground = PixelOf(0, 0, 0);
        values.graphics_exposures = False;
        blackGC = MakeGC(GCForeground | GCGraphicsExposures, &values);
    }
    return blackGC;
}

void UseDrawingVisual(Visual* visual, int depth, Colormap colormap) {
    Connection& c = X();
    c.visual = visual;
    c.depth = depth;
    c.colormap = colormap;
    copyGC = nullptr;  // made again for the new depth; the old ones die with the connection
    blackGC = nullptr;
}

int TakeLastError() {
    const int error = lastError;
    lastError = 0;
    return error;
}

}  // namespace x11
