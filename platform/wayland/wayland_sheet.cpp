// The Wayland front end's part of platform/sheet.h: the client-side image made from the glyph
// sheet once, in the buffers' pixel format (the sheet's bytes, palettes and contexts are common).
#include <cairo.h>

#include "platform/unix/drawing_objects.h"
#include "render/glyph_sheet.h"

namespace {

// Image surfaces are limited to this side.
constexpr std::int32_t kMaxImageSide = 32767;

}  // namespace

namespace platform {

Bitmap CreateDeviceBitmap(DrawContext, const PackedBitmap& sheet) {
    // The core has checked the layout; what is left is what an image surface can hold.
    if (sheet.width > kMaxImageSide || sheet.rows > kMaxImageSide) {
        return Bitmap{};
    }
    const std::int32_t width = sheet.width;
    const std::int32_t rows = sheet.rows;
    std::uint32_t pixelOf[256] = {};
    for (std::int32_t k = 0; k < sheet.colourCount; ++k) {
        const std::uint8_t* quad = sheet.colourTable + 4 * k;
        pixelOf[k] = std::uint32_t{quad[2]} << 16 | std::uint32_t{quad[1]} << 8 | quad[0];
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, rows);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return Bitmap{};
    }
    cairo_surface_flush(surface);
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    const int outStride = cairo_image_surface_get_stride(surface);
    for (std::int32_t y = 0; y < rows; ++y) {
        auto* out =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * outStride);
        for (std::int32_t x = 0; x < width; ++x) {
            out[x] = pixelOf[PackedPixelIndex(sheet, x, y)];
        }
    }
    cairo_surface_mark_dirty(surface);
    return unixshared::AddSurfaceBitmap(surface, width, rows);
}

}  // namespace platform
