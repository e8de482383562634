// Loading the glyph sheet from its packed bitmap resource, and its palette selection.
#include "render/glyph_sheet.h"

#include <cstddef>
#include <cstring>

#include "config/settings.h"
#include "platform/saver_host.h"
#include "platform/sheet.h"
#include "rain/cell_grid.h"
#include "render/glyph_strokes.h"
#include "render/rain_colour.h"

// Turns a packed bitmap resource into a palette and a device bitmap, and keeps both in one shared
// global together with the memory context that frames copy glyphs from. Opening creates the memory
// context, loads the sheet through the decoder, then selects the bitmap; closing undoes this in
// reverse. The decoder checks the raw header once and hands on a description, so the later steps
// use its fields without checking them again. Single-pixel lookup works from such a description
// alone and touches no shared state.
GlyphSheet glyphSheet;

namespace {

constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::int32_t kMaxColours = 256;

// Builds the value byte by byte, lowest first, so neither the alignment of p nor the host's byte
// order matters: 28 00 00 00 (hex) gives 40.
std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool DecodePackedBitmap(const platform::ResourceBytes& resource, platform::PackedBitmap* out) {
    if (resource.data == nullptr || resource.size < kInfoHeaderSize) {
        return false;
    }
    const std::uint8_t* header = resource.data;
    const std::uint32_t headerSize = Read32(header);
    // Width and height are signed in the header. A negative height marks rows stored top-down, so
    // it is kept here and only its magnitude becomes the row count.
    const auto width = static_cast<std::int32_t>(Read32(header + 4));
    const auto height = static_cast<std::int32_t>(Read32(header + 8));
    const std::uint16_t bits = Read16(header + 14);
    const std::uint32_t compression = Read32(header + 16);
    const std::uint32_t coloursUsed = Read32(header + 32);
    if (headerSize != kInfoHeaderSize || compression != 0 || width <= 0 || height == 0 ||
        (bits != 1 && bits != 4 && bits != 8)) {
        return false;
    }
    // A used count of 0 means the full table for the depth: 16 entries at 4 bits, 256 at 8.
    const std::uint32_t colours = coloursUsed != 0 ? coloursUsed : 1u << bits;
    // This cap is what keeps the fixed entries array in LoadGlyphSheet from overflowing.
    if (colours > static_cast<std::uint32_t>(kMaxColours)) {
        return false;
    }
    // The device bitmap call reads the header, the colour table and every pixel row, so all of
    // them must lie inside the resource; that also bounds the size.
    const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    // Rows are padded to whole 32-bit words: 14 pixels at 8 bits are 112 bits, (112 + 31) / 32 = 4
    // words, so 16 bytes. The 64-bit arithmetic keeps a huge width from wrapping and passing the
    // size check.
    const std::int64_t stride = (static_cast<std::int64_t>(width) * bits + 31) / 32 * 4;
    const std::int64_t needed =
        static_cast<std::int64_t>(kInfoHeaderSize) + 4 * colours + stride * rows;
    if (needed > static_cast<std::int64_t>(resource.size)) {
        return false;
    }
    const std::uint8_t* table = header + kInfoHeaderSize;
    *out = platform::PackedBitmap{header,
                                  table,
                                  table + 4 * colours,
                                  width,
                                  static_cast<std::int32_t>(rows),
                                  height > 0,
                                  bits,
                                  static_cast<std::int32_t>(colours),
                                  static_cast<std::int32_t>(stride)};
    return true;
}

std::uint32_t PackedPixelIndex(const platform::PackedBitmap& bitmap, std::int32_t x,
                               std::int32_t y) {
    // In a bottom-up bitmap the top row is stored last: with 70 rows, y = 0 reads stored row 69.
    const std::int32_t stored = bitmap.bottomUp ? bitmap.rows - 1 - y : y;
    const std::uint8_t* row =
        bitmap.pixels + static_cast<std::size_t>(stored) * static_cast<std::size_t>(bitmap.stride);
    std::uint32_t index;
    if (bitmap.bitsPerPixel == 8) {
        index = row[x];
    } else if (bitmap.bitsPerPixel == 4) {
        // The left pixel of each pair sits in the high four bits, so an even x shifts by 4.
        index = (row[x / 2] >> ((x & 1) != 0 ? 0 : 4)) & 15u;
    } else {
        // The leftmost pixel is the top bit: x = 10 reads byte 1, bit 5.
        index = (row[x / 8] >> (7 - x % 8)) & 1u;
    }
    return index < static_cast<std::uint32_t>(bitmap.colourCount) ? index : 0;
}

platform::Palette LoadGlyphSheet(platform::Module module, platform::DrawContext target,
                                 std::int32_t id) {
    // A missing, malformed or truncated resource gives nothing: nothing is read past its end.
    // The drawn sheet's bytes need only last until the device bitmap holds a copy of them.
    const std::int32_t cell = cellGrid.cellWidth;
    glyphart::PackedSheet drawn;
    platform::ResourceBytes bytes{};
    if (cell > 0 && cell != kSheetCell && cell <= kMaxCell) {
        drawn = glyphart::PackSheet(glyphart::DrawSheet(cell));
        bytes = platform::ResourceBytes{drawn.bytes.get(), drawn.size};
    } else {
        bytes = platform::FindBitmapResource(module, id);
    }
    platform::PackedBitmap sheet;
    if (!DecodePackedBitmap(bytes, &sheet)) {
        return platform::Palette{};
    }
    glyphSheet.cell = drawn.bytes ? cell : kSheetCell;

    // Another hue is a tinted copy of the header and colour table, which the bitmap calls read
    // together; the pixels stay in the resource.
    std::uint8_t tinted[kInfoHeaderSize + 4 * kMaxColours];
    if (settings.RainColor != kGreenRain) {
        const std::size_t tableBytes = 4 * static_cast<std::size_t>(sheet.colourCount);
        std::memcpy(tinted, sheet.header, kInfoHeaderSize + tableBytes);
        TintColourTable(tinted + kInfoHeaderSize, sheet.colourCount, settings.RainColor);
        sheet.header = tinted;
        sheet.colourTable = tinted + kInfoHeaderSize;
    }

    platform::PaletteColour entries[kMaxColours];
    for (std::int32_t k = 0; k < sheet.colourCount; ++k) {
        const std::uint8_t* quad = sheet.colourTable + 4 * k;
        entries[k] = platform::PaletteColour{quad[2], quad[1], quad[0], 0};
    }
    const platform::Palette palette = platform::CreateColourPalette(entries, sheet.colourCount);
    SelectSheetPalette(target, palette);

    // With the new palette realized in target, a palette display maps the pixels onto it.
    glyphSheet.bitmap = platform::CreateDeviceBitmap(target, sheet);
    return palette;
}

platform::Palette SelectSheetPalette(platform::DrawContext context, platform::Palette palette) {
    const platform::Palette previous = platform::SelectForegroundPalette(context, palette);
    // Realizing acts on the palette the context currently holds, so it has to follow the
    // selection.
    platform::RealizeContextPalette(context);
    return previous;
}

void OpenGlyphSheet(platform::Module module, platform::Window window) {
    const platform::DrawContext context = platform::AcquireWindowContext(window);
    glyphSheet.memoryContext = platform::CreateMemoryContext(context);
    glyphSheet.palette = LoadGlyphSheet(module, context, GlyphSheetId);
    // The displaced object is kept because CloseGlyphSheet needs it to get the bitmap out of the
    // context before deleting either.
    glyphSheet.previousBitmap = platform::SelectBitmap(glyphSheet.memoryContext, glyphSheet.bitmap);
    platform::ReleaseWindowContext(window, context);
}

void CloseGlyphSheet() {
    // Calls on handles that were never made are skipped; they could only fail.
    if (!platform::IsNone(glyphSheet.memoryContext)) {
        if (!platform::IsNone(glyphSheet.previousBitmap)) {
            platform::SelectObjectBack(glyphSheet.memoryContext, glyphSheet.previousBitmap);
        }
        platform::DeleteMemoryContext(glyphSheet.memoryContext);
    }
    if (!platform::IsNone(glyphSheet.bitmap)) {
        platform::DeleteBitmap(glyphSheet.bitmap);
    }
    if (!platform::IsNone(glyphSheet.palette)) {
        platform::DeletePalette(glyphSheet.palette);
    }
    // Clearing the handles makes a repeated close skip every branch above.
    glyphSheet = GlyphSheet{};
}

// Handles still held are forgotten, not released, so a live sheet needs CloseGlyphSheet instead.
void ResetGlyphSheet() { glyphSheet = GlyphSheet{}; }
