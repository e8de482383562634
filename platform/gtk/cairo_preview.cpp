// Linux backend of platform/preview.h: the PreviewSurface as a Cairo image surface holding only
// black and white, as the single-bit Windows bitmap does, and its copy into the preview frame.
#include <cairo.h>

#include <cstdint>

#include "platform/gtk/gtk_dialog.h"
#include "platform/preview.h"

namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFFu;
constexpr std::uint32_t kBlack = 0x00000000u;

struct PreviewSurface {
    cairo_surface_t* image = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

PreviewSurface surface;

// The colour a single-bit picture keeps of colour: the nearer of black and white.
std::uint32_t NearestOfBlackAndWhite(platform::PackedColour colour) {
    std::int32_t toBlack = 0;
    std::int32_t toWhite = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::int32_t c = static_cast<std::int32_t>((colour >> shift) & 0xFF);
        toBlack += c * c;
        toWhite += (255 - c) * (255 - c);
    }
    return toWhite < toBlack ? kWhite : kBlack;
}

// The picture's white pixels as an alpha mask; none when it cannot be made.
cairo_surface_t* WhiteAsAlpha() {
    cairo_surface_t* mask =
        cairo_image_surface_create(CAIRO_FORMAT_A8, surface.width, surface.height);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return nullptr;
    }
    cairo_surface_flush(surface.image);
    cairo_surface_flush(mask);
    const unsigned char* from = cairo_image_surface_get_data(surface.image);
    unsigned char* to = cairo_image_surface_get_data(mask);
    const int fromStride = cairo_image_surface_get_stride(surface.image);
    const int toStride = cairo_image_surface_get_stride(mask);
    for (std::int32_t y = 0; y < surface.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(from + y * fromStride);
        for (std::int32_t x = 0; x < surface.width; ++x) {
            to[y * toStride + x] = (row[x] & 0x00FFFFFFu) == kWhite ? 0xFF : 0x00;
        }
    }
    cairo_surface_mark_dirty(mask);
    return mask;
}

}  // namespace

namespace platform {

DrawContext CreatePreviewSurface(std::int32_t width, std::int32_t height) {
    if (surface.image != nullptr || width <= 0 || height <= 0) {
        return DrawContext{};
    }
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return DrawContext{};
    }
    // A new bitmap of this kind starts black; Cairo's starts zeroed, which is black too.
    surface = {image, width, height};
    return gtk::kSurfaceContext;
}

void ReleasePreviewSurface() {
    if (surface.image == nullptr) {
        return;
    }
    cairo_surface_destroy(surface.image);
    surface = PreviewSurface{};
}

DrawContext PreviewSurfaceContext() {
    return surface.image != nullptr ? gtk::kSurfaceContext : DrawContext{};
}

void SetSurfacePixel(DrawContext context, std::int32_t x, std::int32_t y, PackedColour colour) {
    if (context != gtk::kSurfaceContext || surface.image == nullptr || x < 0 || y < 0 ||
        x >= surface.width || y >= surface.height) {
        return;
    }
    cairo_surface_flush(surface.image);
    unsigned char* row =
        cairo_image_surface_get_data(surface.image) +
        static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface.image);
    reinterpret_cast<std::uint32_t*>(row)[x] = NearestOfBlackAndWhite(colour);
    cairo_surface_mark_dirty_rectangle(surface.image, x, y, 1, 1);
}

void CopyPreviewSurface(DrawContext dest, std::int32_t x, std::int32_t y, std::int32_t columns,
                        std::int32_t rows, PackedColour ink) {
    gtk::FrameContext* frame = gtk::FrameFromContext(dest);
    if (surface.image == nullptr || frame == nullptr || columns <= 0 || rows <= 0) {
        return;
    }
    if (frame->cairo == nullptr) {
        gtk::RepaintFrame(*frame);
        return;
    }
    // Black, then the white pixels as a mask painted in the ink: the picture in the rain's
    // colour. One dialog pixel per cell at scale 1 (a scaled desktop scales it with the
    // dialog), each cell a block at larger sizes, never smoothed; the frame's edges cut off
    // what lies beyond them.
    cairo_t* cr = frame->cairo;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, surface.width, surface.height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, static_cast<double>(surface.width) / columns,
                static_cast<double>(surface.height) / rows);
    cairo_rectangle(cr, 0, 0, columns, rows);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, (ink & 0xFF) / 255.0, (ink >> 8 & 0xFF) / 255.0,
                         (ink >> 16 & 0xFF) / 255.0);
    cairo_surface_t* mask = WhiteAsAlpha();
    if (mask != nullptr) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        cairo_mask(cr, pattern);
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(mask);
    }
    cairo_restore(cr);
}

}  // namespace platform
