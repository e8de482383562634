// Linux backend of platform/preview.h: the configuration dialog's single-bit picture of the
// glyph mask, kept in memory until the dialog shows it.
#include <vector>

#include "platform/preview.h"

namespace {

constexpr std::uintptr_t kPreviewContext = 0x500;

struct PreviewSurface {
    bool live = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> white;  // 1 for a white pixel, 0 for black
};

PreviewSurface surface;

}  // namespace

namespace platform {

DrawContext CreatePreviewSurface(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        return DrawContext{};
    }
    surface.live = true;
    surface.width = width;
    surface.height = height;
    surface.white.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return static_cast<DrawContext>(kPreviewContext);
}

void ReleasePreviewSurface() { surface = PreviewSurface{}; }

DrawContext PreviewSurfaceContext() {
    return surface.live ? static_cast<DrawContext>(kPreviewContext) : DrawContext{};
}

void SetSurfacePixel(DrawContext context, std::int32_t x, std::int32_t y, PackedColour colour) {
    if (!surface.live || static_cast<std::uintptr_t>(context) != kPreviewContext || x < 0 ||
        y < 0 || x >= surface.width || y >= surface.height) {
        return;
    }
    // A single-bit picture: light colours become white, as the mapping to two colours does.
    const std::uint32_t sum = (colour & 0xFF) + ((colour >> 8) & 0xFF) + ((colour >> 16) & 0xFF);
    surface.white[static_cast<std::size_t>(y) * static_cast<std::size_t>(surface.width) +
                  static_cast<std::size_t>(x)] = sum >= 3 * 128 ? 1 : 0;
}

// The dialog that shows the picture comes with the settings dialog; nothing shows it yet.
void CopyPreviewSurface(DrawContext, std::int32_t, std::int32_t) {}

}  // namespace platform
