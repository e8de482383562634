// The terminal front end's part of platform/sheet.h (the sheet's bytes, palettes and contexts are
// common): a terminal draws characters, not pixels, so the device bitmap keeps only what the
// sheet's bands look like, the brightest colour of each, which the terminal's styles are made of.
#include "platform/terminal/terminal_tty.h"
#include "platform/unix/drawing_objects.h"
#include "render/glyph_sheet.h"

namespace {

// The brightest colour used in each 14-row band of the sheet, as the core decoded it.
bool BandColours(const platform::PackedBitmap& sheet, terminal::Rgb bands[terminal::kStyles]) {
    if (sheet.rows < kSheetCell * terminal::kStyles) {
        return false;
    }
    for (int band = 0; band < terminal::kStyles; ++band) {
        int best = -1;
        for (std::int32_t y = band * kSheetCell; y < (band + 1) * kSheetCell; ++y) {
            for (std::int32_t x = 0; x < sheet.width; ++x) {
                const std::uint8_t* quad = sheet.colourTable + 4 * PackedPixelIndex(sheet, x, y);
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

Bitmap CreateDeviceBitmap(DrawContext, const PackedBitmap& sheet) {
    terminal::Rgb bands[terminal::kStyles];
    if (!BandColours(sheet, bands)) {
        return Bitmap{};
    }
    terminal::UseBandColours(bands);
    unixshared::BitmapObject bitmap;
    bitmap.width = sheet.width;
    bitmap.height = kSheetCell * terminal::kStyles;
    return unixshared::AddBitmap(bitmap);
}

}  // namespace platform
