// The Wayland front end's part of platform/sheet.h: the client-side image made from the glyph
// sheet once, in the buffers' pixel format (the sheet's bytes, palettes and contexts are common).
#include <cairo.h>

#include "platform/linux/drawing_objects.h"
#include "render/glyph_sheet.h"

namespace {

std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

namespace platform {

Bitmap CreateDeviceBitmap(DrawContext, const std::uint8_t* header, const std::uint8_t* pixels) {
    if (header == nullptr || pixels == nullptr) {
        return Bitmap{};
    }
    // The core validated the packed bitmap before asking for it.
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
    std::uint32_t pixelOf[256] = {};
    const std::uint8_t* table = header + 40;
    for (std::uint32_t k = 0; k < colours; ++k) {
        pixelOf[k] = std::uint32_t{table[4 * k + 2]} << 16 | std::uint32_t{table[4 * k + 1]} << 8 |
                     table[4 * k];
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, rows);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return Bitmap{};
    }
    cairo_surface_flush(surface);
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    const int outStride = cairo_image_surface_get_stride(surface);
    const std::int32_t stride = (width * bits + 31) / 32 * 4;
    for (std::int32_t y = 0; y < rows; ++y) {
        // Rows are stored bottom row first unless the height is negative.
        const std::uint8_t* row = pixels + static_cast<std::size_t>(height > 0 ? rows - 1 - y : y) *
                                               static_cast<std::size_t>(stride);
        auto* out =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * outStride);
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint32_t index;
            if (bits == 8) {
                index = row[x];
            } else if (bits == 4) {
                index = (row[x / 2] >> ((x & 1) != 0 ? 0 : 4)) & 15u;
            } else {
                index = (row[x / 8] >> (7 - x % 8)) & 1u;
            }
            out[x] = index < colours ? pixelOf[index] : pixelOf[0];
        }
    }
    cairo_surface_mark_dirty(surface);
    linuxdraw::BitmapObject bitmap;
    bitmap.surface = surface;
    bitmap.width = width;
    bitmap.height = rows;
    const Bitmap handle = linuxdraw::AddBitmap(bitmap);
    if (IsNone(handle)) {
        cairo_surface_destroy(surface);
    }
    return handle;
}

}  // namespace platform
