// What every Linux front end shares behind the seam's drawing handles: memory contexts, bitmaps
// (client image surfaces, or a front end's server images), palettes and fonts. No display here:
// a front end that draws on a server registers how its images are released.
#pragma once

#include <cairo.h>
#include <pango/pango-font.h>

#include <cstdint>

#include "platform/handles.h"
#include "platform/sheet.h"

namespace unixshared {

// Context handles with a fixed meaning; memory contexts are numbered from kFirstMemoryContext.
constexpr std::uintptr_t kWindowContext = 1;
constexpr std::uintptr_t kScreenContext = 2;
constexpr std::uintptr_t kFirstMemoryContext = 0x100;
constexpr std::uintptr_t kFirstBitmap = 0x200;
constexpr std::uintptr_t kFirstPalette = 0x300;
constexpr std::uintptr_t kFirstFont = 0x400;
// What a fresh memory context holds before a bitmap is selected into it.
constexpr std::uintptr_t kStockBitmap = 0x1FF;

struct MemoryContext {
    bool live = false;
    platform::Bitmap selected{};  // none while the stock bitmap is selected
    platform::Font font{};
};

// A bitmap is a front end's server image (the glyph sheet as an X pixmap) or a client image
// surface (the text canvas).
struct BitmapObject {
    bool live = false;
    unsigned long pixmap = 0;  // the server image's id, 0 for none
    cairo_surface_t* surface = nullptr;
    int width = 0;
    int height = 0;
    bool deferred = false;  // a text canvas whose surface is made when it is first drawn on
};

struct PaletteObject {
    bool live = false;
    int count = 0;
    platform::PaletteColour colours[256];
};

struct FontObject {
    bool live = false;
    PangoFontDescription* description = nullptr;
};

platform::DrawContext AddContext();
MemoryContext* FindContext(platform::DrawContext context);
void RemoveContext(platform::DrawContext context);

platform::Bitmap AddBitmap(const BitmapObject& bitmap);
// A client image surface as a bitmap; the bitmap owns it, and it is destroyed at once when the
// table is full (none is returned then).
platform::Bitmap AddSurfaceBitmap(cairo_surface_t* surface, int width, int height);
BitmapObject* FindBitmap(platform::Bitmap bitmap);
// The bitmap selected into a memory context; null for the stock bitmap or any other context.
BitmapObject* SelectedBitmap(platform::DrawContext context);
void RemoveBitmap(platform::Bitmap bitmap);

platform::Palette AddPalette(const PaletteObject& palette);
PaletteObject* FindPalette(platform::Palette palette);
void RemovePalette(platform::Palette palette);

platform::Font AddFont(PangoFontDescription* description);
FontObject* FindFont(platform::Font font);
void RemoveFont(platform::Font font);

// How the front end frees a server image when its bitmap is deleted; none by default.
void SetServerImageRelease(void (*release)(unsigned long pixmap));

// Frees every surface and font and empties the tables (server images go with their
// connection); for the end of the process and for tests.
void ReleaseAll();

}  // namespace unixshared
