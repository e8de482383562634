// X11 backend of platform/sheet.h: the glyph sheet's packed bitmap embedded at build time, its
// palette, and the server pixmap made from it once, in the visual's format.
#include <X11/Xutil.h>

#include <cstdlib>

#include "platform/linux/glyphsheet_resource.h"
#include "platform/linux/x11_shared.h"
#include "render/glyph_sheet.h"

namespace {

// Pixmap sides are 16-bit in the protocol.
constexpr std::int32_t kMaxPixmapSide = 32767;

// The palette selected into each context, as the core selects it; realizing it changes nothing
// on a true-colour visual, where every pixel already carries its own colour.
struct Selection {
    platform::DrawContext context;
    platform::Palette palette;
};
Selection selections[16];

platform::Palette* SelectionSlot(platform::DrawContext context) {
    for (Selection& s : selections) {
        if (s.context == context) {
            return &s.palette;
        }
    }
    for (Selection& s : selections) {
        if (platform::IsNone(s.context)) {
            s.context = context;
            return &s.palette;
        }
    }
    return nullptr;
}

}  // namespace

namespace platform {

ResourceBytes FindBitmapResource(Module, std::int32_t id) {
    if (id != GlyphSheetId) {
        return ResourceBytes{nullptr, 0};
    }
    return ResourceBytes{resources::kGlyphSheet, resources::kGlyphSheetSize};
}

Palette CreateColourPalette(const PaletteColour* entries, std::int32_t count) {
    if (count <= 0 || count > 256) {
        return Palette{};
    }
    x11::PaletteObject palette;
    palette.count = count;
    for (std::int32_t k = 0; k < count; ++k) {
        palette.colours[k] = entries[k];
    }
    return x11::AddPalette(palette);
}

Palette SelectForegroundPalette(DrawContext context, Palette palette) {
    // As the fake and the real call: selecting no palette fails and gives none.
    if (IsNone(palette) || x11::FindPalette(palette) == nullptr) {
        return Palette{};
    }
    Palette* slot = SelectionSlot(context);
    if (slot == nullptr) {
        return Palette{};
    }
    const Palette previous = *slot;
    *slot = palette;
    return previous;
}

void RealizeContextPalette(DrawContext) {}

Bitmap CreateDeviceBitmap(DrawContext, const PackedBitmap& sheet) {
    x11::Connection& c = x11::X();
    // The core has checked the layout; what is left is what an X pixmap can hold.
    if (c.display == nullptr || sheet.width > kMaxPixmapSide || sheet.rows > kMaxPixmapSide) {
        return Bitmap{};
    }
    const std::int32_t width = sheet.width;
    const std::int32_t rows = sheet.rows;
    const std::int32_t bits = sheet.bitsPerPixel;
    const auto colours = static_cast<std::uint32_t>(sheet.colourCount);
    // The colour table (blue, green, red, reserved) maps each index to the visual's pixel, as
    // an RGB colour table does on Windows.
    unsigned long pixelOf[256] = {};
    for (std::uint32_t k = 0; k < colours; ++k) {
        const std::uint8_t* quad = sheet.colourTable + 4 * k;
        pixelOf[k] = x11::PixelOf(quad[2], quad[1], quad[0]);
    }

    XImage* image =
        XCreateImage(c.display, c.visual, static_cast<unsigned>(c.depth), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(width), static_cast<unsigned>(rows), 32, 0);
    if (image == nullptr) {
        return Bitmap{};
    }
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) *
                                                 static_cast<std::size_t>(rows)));
    if (image->data == nullptr) {
        XDestroyImage(image);
        return Bitmap{};
    }
    for (std::int32_t y = 0; y < rows; ++y) {
        const std::uint8_t* row =
            sheet.pixels + static_cast<std::size_t>(sheet.bottomUp ? rows - 1 - y : y) *
                               static_cast<std::size_t>(sheet.stride);
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint32_t index;
            if (bits == 8) {
                index = row[x];
            } else if (bits == 4) {
                index = (row[x / 2] >> ((x & 1) != 0 ? 0 : 4)) & 15u;
            } else {
                index = (row[x / 8] >> (7 - x % 8)) & 1u;
            }
            XPutPixel(image, x, y, index < colours ? pixelOf[index] : pixelOf[0]);
        }
    }
    const Pixmap pixmap =
        XCreatePixmap(c.display, c.root, static_cast<unsigned>(width), static_cast<unsigned>(rows),
                      static_cast<unsigned>(c.depth));
    XPutImage(c.display, pixmap, x11::CopyGC(), image, 0, 0, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(rows));
    XDestroyImage(image);

    x11::BitmapObject bitmap;
    bitmap.pixmap = pixmap;
    bitmap.width = width;
    bitmap.height = rows;
    const Bitmap handle = x11::AddBitmap(bitmap);
    if (IsNone(handle)) {
        XFreePixmap(c.display, pixmap);
    }
    return handle;
}

DrawContext CreateMemoryContext(DrawContext) { return x11::AddContext(); }

DrawObject SelectBitmap(DrawContext context, Bitmap bitmap) {
    x11::MemoryContext* memory = x11::FindContext(context);
    // As the fake and the real call: selecting nothing, or into nothing, fails and gives none.
    if (memory == nullptr || x11::FindBitmap(bitmap) == nullptr) {
        return DrawObject{};
    }
    const DrawObject previous = IsNone(memory->selected)
                                    ? static_cast<DrawObject>(x11::kStockBitmap)
                                    : static_cast<DrawObject>(memory->selected);
    memory->selected = bitmap;
    return previous;
}

void SelectObjectBack(DrawContext context, DrawObject previous) {
    x11::MemoryContext* memory = x11::FindContext(context);
    if (memory == nullptr || IsNone(previous)) {
        return;
    }
    const auto value = static_cast<std::uintptr_t>(previous);
    memory->selected = value == x11::kStockBitmap ? Bitmap{} : static_cast<Bitmap>(value);
}

void DeleteMemoryContext(DrawContext context) {
    x11::RemoveContext(context);
    if (Palette* slot = SelectionSlot(context)) {
        *slot = Palette{};
    }
}

void DeleteBitmap(Bitmap bitmap) {
    x11::BitmapObject* found = x11::FindBitmap(bitmap);
    if (found == nullptr) {
        return;
    }
    x11::Connection& c = x11::X();
    if (found->pixmap != 0 && c.display != nullptr) {
        XFreePixmap(c.display, found->pixmap);
    }
    if (found->surface != nullptr) {
        cairo_surface_destroy(found->surface);
    }
    x11::RemoveBitmap(bitmap);
}

void DeletePalette(Palette palette) { x11::RemovePalette(palette); }

}  // namespace platform
