// Arbitrary bytes as bitmap resource 104, loaded as the saver window loads its sheet. The
// resource lives in a heap block of exactly its size. A sheet is taken exactly when it is an
// uncompressed 1, 4 or 8-bit packed bitmap whose header, colour table and pixel rows all lie
// inside its bytes; then the palette holds its colour table and the device bitmap is made from
// the header and the pixels behind the table, described as the header says, whose bytes are all
// read here as the platform would read them. A refused sheet leaves no palette and no bitmap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/core_reset.h"
#include "platform/fake/fake.h"
#include "render/glyph_sheet.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr auto kModule = static_cast<platform::Module>(0x400000);

using fuzz::Check;

std::uint32_t Read32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// What the device bitmap call reads: the 40-byte header, the colour table and the pixel rows,
// each padded to 4 bytes. All zero when the sheet is not one the loader takes.
struct Layout {
    std::int64_t colours = 0;
    std::int64_t pixelOffset = 0;
    std::int64_t end = 0;  // one past the last byte read
    std::int64_t width = 0, rows = 0, bits = 0, stride = 0;
    bool bottomUp = false;
};

Layout ReferenceLayout(const std::vector<std::uint8_t>& sheet) {
    if (sheet.size() < 40) {
        return Layout{};
    }
    const std::uint8_t* h = sheet.data();
    const std::int64_t width = static_cast<std::int32_t>(Read32(h + 4));
    const std::int64_t height = static_cast<std::int32_t>(Read32(h + 8));
    const std::int64_t bits = h[14] | h[15] << 8;
    const std::uint32_t used = Read32(h + 32);
    if (Read32(h) != 40 || Read32(h + 16) != 0 || width <= 0 || height == 0 ||
        (bits != 1 && bits != 4 && bits != 8)) {
        return Layout{};
    }
    const std::int64_t colours = used != 0 ? used : std::int64_t{1} << bits;
    const std::int64_t stride = (width * bits + 31) / 32 * 4;
    const std::int64_t rows = height < 0 ? -height : height;
    const std::int64_t end = 40 + 4 * colours + stride * rows;
    if (colours > 256 || end > static_cast<std::int64_t>(sheet.size())) {
        return Layout{};
    }
    return Layout{colours, 40 + 4 * colours, end, width, rows, bits, stride, height > 0};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // What a run touches, and no more: the whole reset would cost more than the load.
    fake::ResetSheet();
    ResetGlyphSheet();
    std::vector<std::uint8_t>& sheet = fake::Sheet().resources[GlyphSheetId];
    sheet.assign(data, data + size);
    sheet.shrink_to_fit();  // nothing beyond the resource's bytes to read into

    const platform::Palette palette = LoadGlyphSheet(kModule, fake::kWindowContext, GlyphSheetId);

    const Layout layout = ReferenceLayout(sheet);
    const fake::SheetState& made = fake::Sheet();
    if (layout.end == 0) {
        Check(platform::IsNone(palette));
        Check(platform::IsNone(glyphSheet.bitmap));
        Check(made.palettes.empty() && made.bitmaps.empty());
        return 0;
    }
    Check(!platform::IsNone(palette) && !platform::IsNone(glyphSheet.bitmap));
    Check(made.selectedPalette.at(fake::kWindowContext) == palette);
    const std::vector<platform::PaletteColour>& entries = made.palettes.at(palette);
    Check(static_cast<std::int64_t>(entries.size()) == layout.colours);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::uint8_t* quad = sheet.data() + 40 + 4 * k;
        Check(entries[k].red == quad[2] && entries[k].green == quad[1] &&
              entries[k].blue == quad[0] && entries[k].flags == 0);
    }
    const fake::SheetState::BitmapSource source = made.bitmaps.at(glyphSheet.bitmap);
    Check(source.headerOffset == 0 && source.pixelOffset == layout.pixelOffset);
    // The description a backend draws from, without reading the header again.
    const platform::PackedBitmap& packed = source.packed;
    Check(packed.colourTable == made.lastResource + 40 && packed.colourCount == layout.colours);
    Check(packed.width == layout.width && packed.rows == layout.rows &&
          packed.bitsPerPixel == layout.bits && packed.stride == layout.stride &&
          packed.bottomUp == layout.bottomUp);
    Check(packed.pixels + static_cast<std::int64_t>(packed.stride) * packed.rows ==
          made.lastResource + layout.end);
    // Every byte the platform reads, read here in one copy: the sanitizer checks the range.
    static std::vector<std::uint8_t> copy;
    copy.resize(static_cast<std::size_t>(layout.end));
    std::memcpy(copy.data(), made.lastResource, copy.size());
    return 0;
}
