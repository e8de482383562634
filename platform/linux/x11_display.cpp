// The X11 backend's display connection and the tables behind the seam's handles. Tables are
// fixed arrays: the core holds only a handful of objects at a time.
#include <X11/Xutil.h>

#include "platform/linux/x11_shared.h"

namespace x11 {

namespace {

// Holds one X connection, opened on first use, and the tables that give the backend's objects
// their handles. Insert puts an object in the first free slot and returns the table's base number
// plus the index; Lookup turns that number back into a pointer, or null. X() opens the default
// display if no attempt was made before, so a caller with a display name has to call OpenDisplay
// first. CloseDisplay puts the connection and tables back to their initial state.
struct Objects {
    MemoryContext contexts[8];
    BitmapObject bitmaps[8];
    PaletteObject palettes[4];
    FontObject fonts[8];
};

Connection connection;
// Set by the first attempt, even a failed one, so a missing display is not tried again until
// CloseDisplay.
bool opened = false;
Objects objects;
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
    // A graphics context is tied to the root and depth of the drawable it was made on, not to its
    // life.
    XFreePixmap(c.display, probe);
    return gc;
}

// Bitmaps start at 0x200, so handle 0x203 is slot 3 of 8; a handle from another table falls
// outside the range. Slots are reused, so a handle kept after removal may later find a different
// object.
template <typename Handle, std::size_t N, typename Slot>
Slot* Lookup(Slot (&table)[N], Handle handle, std::uintptr_t first) {
    const auto value = static_cast<std::uintptr_t>(handle);
    if (value < first || value >= first + N || !table[value - first].live) {
        return nullptr;
    }
    return &table[value - first];
}

// A full table gives an empty handle and stores nothing, so the caller still owns the pixmap,
// surface or description in the slot.
template <typename Handle, std::size_t N, typename Slot>
Handle Insert(Slot (&table)[N], const Slot& slot, std::uintptr_t first) {
    for (std::size_t i = 0; i < N; ++i) {
        if (!table[i].live) {
            table[i] = slot;
            table[i].live = true;
            return static_cast<Handle>(first + i);
        }
    }
    return Handle{};
}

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
        // Font descriptions and image surfaces are client objects and have to be released here;
        // server pixmaps go with the connection.
        for (FontObject& font : objects.fonts) {
            if (font.live && font.description != nullptr) {
                pango_font_description_free(font.description);
            }
        }
        for (BitmapObject& bitmap : objects.bitmaps) {
            if (bitmap.live && bitmap.surface != nullptr) {
                cairo_surface_destroy(bitmap.surface);
            }
        }
        XCloseDisplay(connection.display);
    }
    connection = Connection{};
    objects = Objects{};
    copyGC = nullptr;
    blackGC = nullptr;
    opened = false;
}

platform::DrawContext AddContext() {
    return Insert<platform::DrawContext>(objects.contexts, MemoryContext{}, kFirstMemoryContext);
}

MemoryContext* FindContext(platform::DrawContext context) {
    return Lookup(objects.contexts, context, kFirstMemoryContext);
}

void RemoveContext(platform::DrawContext context) {
    if (MemoryContext* found = FindContext(context)) {
        *found = MemoryContext{};
    }
}

platform::Bitmap AddBitmap(const BitmapObject& bitmap) {
    return Insert<platform::Bitmap>(objects.bitmaps, bitmap, kFirstBitmap);
}

BitmapObject* FindBitmap(platform::Bitmap bitmap) {
    return Lookup(objects.bitmaps, bitmap, kFirstBitmap);
}

// An empty selection, which stands for the stock bitmap, fails the second lookup and so gives
// null.
BitmapObject* SelectedBitmap(platform::DrawContext context) {
    const MemoryContext* found = FindContext(context);
    return found != nullptr ? FindBitmap(found->selected) : nullptr;
}

// Only empties the slot; the pixmap and surface must be released first, as their ids are lost
// here.
void RemoveBitmap(platform::Bitmap bitmap) {
    if (BitmapObject* found = FindBitmap(bitmap)) {
        *found = BitmapObject{};
    }
}

platform::Palette AddPalette(const PaletteObject& palette) {
    return Insert<platform::Palette>(objects.palettes, palette, kFirstPalette);
}

PaletteObject* FindPalette(platform::Palette palette) {
    return Lookup(objects.palettes, palette, kFirstPalette);
}

// Clearing live is enough, since Insert overwrites the whole slot.
void RemovePalette(platform::Palette palette) {
    if (PaletteObject* found = FindPalette(palette)) {
        found->live = false;
    }
}

// While the font is in the table its description must stay valid, because CloseDisplay frees it.
platform::Font AddFont(PangoFontDescription* description) {
    return Insert<platform::Font>(objects.fonts, FontObject{true, description}, kFirstFont);
}

FontObject* FindFont(platform::Font font) { return Lookup(objects.fonts, font, kFirstFont); }

void RemoveFont(platform::Font font) {
    if (FontObject* found = FindFont(font)) {
        *found = FontObject{};
    }
}

unsigned long PixelOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const Connection& c = X();
    const Visual* visual = c.visual;
    if (visual != nullptr && (visual->c_class == TrueColor || visual->c_class == DirectColor)) {
        // Scale each 8-bit channel into its mask, whatever the mask's width and position.
        auto channel = [](std::uint8_t value, unsigned long mask) {
            // The shift loop below would not end on an empty mask.
            if (mask == 0) {
                return 0ul;
            }
            int shift = 0;
            while (((mask >> shift) & 1ul) == 0) {
                ++shift;
            }
            const unsigned long max = mask >> shift;
            // Adding 127 rounds to the nearest step. With mask 0xF800, shift is 11 and max is 31,
            // so 128 becomes (128 * 31 + 127) / 255 = 16, placed as 0x8000.
            return ((value * max + 127) / 255) << shift;
        };
        return channel(red, visual->red_mask) | channel(green, visual->green_mask) |
               channel(blue, visual->blue_mask);
    }
    XColor colour{};
    // A factor of 257 spreads 0..255 exactly over 16 bits: 255 * 257 = 65535.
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
    // X() comes first because opening the display fills in its defaults, which would otherwise
    // replace these values later.
    Connection& c = X();
    c.visual = visual;
    c.depth = depth;
    c.colormap = colormap;
    copyGC = nullptr;  // made again for the new depth; the old ones die with the connection
    blackGC = nullptr;
}

// X errors arrive late: one from a request just made is sure to be here only after a round trip
// such as XSync. Only the latest is kept.
int TakeLastError() {
    const int error = lastError;
    lastError = 0;
    return error;
}

}  // namespace x11
