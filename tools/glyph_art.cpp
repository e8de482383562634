// The glyph artwork. (Placeholder shapes until the stroke set is drawn.)
#include "tools/glyph_art.h"

GlyphSheetArt DrawGlyphSheet() {
    GlyphSheetArt art{};
    art.pixels.assign(static_cast<std::size_t>(kSheetWidth * kSheetHeight), 0);
    for (std::int32_t i = 0; i < 256; ++i) {
        art.colours[static_cast<std::size_t>(i)] = {0, static_cast<std::uint8_t>(i), 0};
    }
    for (std::int32_t y = 0; y < kSheetHeight; ++y) {
        for (std::int32_t x = 0; x < kSheetWidth; ++x) {
            if (x % 14 > 2 && x % 14 < 11 && y % 14 > 2 && y % 14 < 11) {
                art.pixels[static_cast<std::size_t>(y * kSheetWidth + x)] =
                    static_cast<std::uint8_t>(60 + (y / 14) * 45);
            }
        }
    }
    return art;
}

std::vector<std::uint32_t> DrawIconPixels(std::int32_t size) {
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(size * size), 0xFF000000u);
    for (std::int32_t y = 0; y < size; ++y) {
        for (std::int32_t x = 0; x < size; ++x) {
            if (x % 4 == 1 && (y + x * 3) % size < size / 2) {
                argb[static_cast<std::size_t>(y * size + x)] = 0xFF30D040u;
            }
        }
    }
    return argb;
}
