// The X11 front end's part of platform/sheet.h: the server pixmap made from the glyph sheet
// once, in the visual's format (the sheet's bytes, palettes and contexts are common).
#include <X11/Xutil.h>

#include <cstdlib>

#include "platform/linux/x11_shared.h"
#include "render/glyph_sheet.h"

namespace {

std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

namespace platform {

Bitmap CreateDeviceBitmap(DrawContext, const std::uint8_t* header, const std::uint8_t* pixels) {
    x11::Connection& c = x11::X();
    if (c.display == nullptr || header == nullptr || pixels == nullptr) {
        return Bitmap{};
    }
    const auto width = static_cast<std::int32_t>(Read32(header + 4));
    const auto height = static_cast<std::int32_t>(Read32(header + 8));
    const int bits = header[14] | header[15] << 8;
    const std::uint32_t used = Read32(header + 32);
    const std::uint32_t colours = used != 0 ? used : 1u << (bits & 15);
    const std::int32_t rows = height < 0 ? -height : height;
    if (width <= 0 || rows <= 0 || width > 8192 || rows > 8192 ||
        (bits != 1 && bits != 4 && bits != 8) || colours > 256) {
        return Bitmap{};
    }
    // The colour table (blue, green, red, reserved) maps each index to the visual's pixel, as
    // an RGB colour table does on Windows.
    unsigned long pixelOf[256] = {};
    const std::uint8_t* table = header + 40;
    for (std::uint32_t k = 0; k < colours; ++k) {
        pixelOf[k] = x11::PixelOf(table[4 * k + 2], table[4 * k + 1], table[4 * k]);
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
    const std::int32_t stride = (width * bits + 31) / 32 * 4;
    for (std::int32_t y = 0; y < rows; ++y) {
        // Rows are stored bottom row first unless the height is negative.
        const std::uint8_t* row = pixels + static_cast<std::size_t>(height > 0 ? rows - 1 - y : y) *
                                               static_cast<std::size_t>(stride);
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

}  // namespace platform
