// The terminal front end's part of platform/sheet.h (the sheet's bytes, palettes and contexts are
// common): a terminal draws characters, not pixels, so the device bitmap keeps only what the
// sheet's bands look like, the brightest colour of each, which the terminal's styles are made of.
#include "platform/linux/drawing_objects.h"
#include "platform/linux/terminal_tty.h"
#include "render/glyph_sheet.h"

namespace {

std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The brightest colour used in each 14-row band of the sheet (the core has checked its format).
bool BandColours(const std::uint8_t* header, const std::uint8_t* pixels,
                 terminal::Rgb bands[terminal::kStyles]) {
    const auto width = static_cast<std::int32_t>(Read32(header + 4));
    const auto height = static_cast<std::int32_t>(Read32(header + 8));
    const int bits = header[14] | header[15] << 8;
    const std::uint32_t used = Read32(header + 32);
    const std::uint32_t colours = used != 0 ? used : 1u << (bits & 15);
    const std::int32_t rows = height < 0 ? -height : height;
    if (width <= 0 || rows < kSheetCell * terminal::kStyles || width > 8192 || rows > 8192 ||
        (bits != 1 && bits != 4 && bits != 8) || colours > 256) {
        return false;
    }
    const std::uint8_t* table = header + Read32(header);
    const std::int32_t stride = (width * bits + 31) / 32 * 4;
    for (int band = 0; band < terminal::kStyles; ++band) {
        int best = -1;
        for (std::int32_t y = band * kSheetCell; y < (band + 1) * kSheetCell; ++y) {
            const std::uint8_t* row =
                pixels + static_cast<std::size_t>(height > 0 ? rows - 1 - y : y) *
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
                const std::uint8_t* quad = table + 4 * (index < colours ? index : 0);
                const int light = quad[0] + quad[1] + quad[2];
                if (light > best) {
                    best = light;
                    bands[band] = terminal::Rgb{quad[2], quad[1], quad[0]};
                }
            }
        }
    }
    return true;
}

}  // namespace

namespace platform {

Bitmap CreateDeviceBitmap(DrawContext, const std::uint8_t* header, const std::uint8_t* pixels) {
    terminal::Rgb bands[terminal::kStyles];
    if (header == nullptr || pixels == nullptr || !BandColours(header, pixels, bands)) {
        return Bitmap{};
    }
    terminal::UseBandColours(bands);
    linuxdraw::BitmapObject bitmap;
    bitmap.width = static_cast<int>(Read32(header + 4));
    bitmap.height = kSheetCell * terminal::kStyles;
    return linuxdraw::AddBitmap(bitmap);
}

}  // namespace platform
