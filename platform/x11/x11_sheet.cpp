// The X11 front end's part of platform/sheet.h: the server pixmap made from the glyph sheet
// once, in the visual's format (the sheet's bytes, palettes and contexts are common).
#include <X11/Xutil.h>

#include <cstdlib>

#include "platform/x11/x11_shared.h"
#include "render/glyph_sheet.h"

namespace {

// Pixmap sides are 16-bit in the protocol.
constexpr std::int32_t kMaxPixmapSide = 32767;

}  // namespace

namespace platform {

Bitmap CreateDeviceBitmap(DrawContext, const PackedBitmap& sheet) {
    x11::Connection& c = x11::X();
    // The core has checked the layout; what is left is what an X pixmap can hold.
    if (c.display == nullptr || sheet.width > kMaxPixmapSide || sheet.rows > kMaxPixmapSide) {
        return Bitmap{};
    }
    const std::int32_t width = sheet.width;
    const std::int32_t rows = sheet.rows;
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
        for (std::int32_t x = 0; x < width; ++x) {
            XPutPixel(image, x, y, pixelOf[PackedPixelIndex(sheet, x, y)]);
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
