// Loading the glyph sheet through the fake sheet service: the colour-count and pixel-offset
// rules, resources that are missing or malformed, and the saver window's open and close steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fake/fake.h"
#include "rain/cell_grid.h"
#include "render/glyph_sheet.h"
#include "render/glyph_strokes.h"
#include "tests/unit/core_test.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A made-up module handle. Nothing is loaded from it; the tests supply resources through the map
// in fake::Sheet().
constexpr platform::Module kModule = static_cast<platform::Module>(0x400000);

// Writes the low width bytes of v at offset at, lowest byte first, as bitmap headers are laid out.
// Put(b, 14, 8, 2) stores 08 00. It does not check bounds, so b must already hold at + width
// bytes.
void Put(Bytes& b, std::size_t at, std::uint32_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// A packed bitmap: header, colours entries (colour k = red k, green 2k, blue 3k) and pixel rows.
Bytes PackedBitmap(std::uint16_t bits, std::uint32_t coloursUsed, std::int32_t width,
                   std::int32_t height, std::uint32_t colours) {
    // Rows are padded to a multiple of four bytes. For 14 pixels, 1 bit gives (14 + 31) / 32 * 4 =
    // 4 bytes, 4 bits give 87 / 32 * 4 = 8 and 8 bits give 143 / 32 * 4 = 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    // A negative height marks a top-down bitmap. The header keeps the sign, while the buffer is
    // sized by the magnitude.
    const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
    // Filling with zeros leaves the header fields that are not set below at 0. Among them is the
    // compression at offset 16, where 0 means plain rows.
    Bytes b(40 + 4 * colours + stride * rows, 0);
    Put(b, 0, 40, 4);
    Put(b, 4, static_cast<std::uint32_t>(width), 4);
    Put(b, 8, static_cast<std::uint32_t>(height), 4);
    Put(b, 12, 1, 2);
    Put(b, 14, bits, 2);
    // The header's count is separate from the entries really written, so a test can store 0 here
    // and still supply the full table that 0 implies.
    Put(b, 32, coloursUsed, 4);
    for (std::uint32_t k = 0; k < colours; ++k) {
        // Table entries are stored blue, green, red, then an unused byte. The products wrap at 8
        // bits: for k = 255, blue is 765 - 512 = 253 and green is 510 - 256 = 254.
        b[40 + 4 * k + 0] = static_cast<std::uint8_t>(3 * k);
        b[40 + 4 * k + 1] = static_cast<std::uint8_t>(2 * k);
        b[40 + 4 * k + 2] = static_cast<std::uint8_t>(k);
    }
    return b;
}

// Drops the 14-byte file header, which a bitmap resource does not carry, so offset 0 is the info
// header. A missing or too short file gives an empty vector, which is why callers assert the size
// before they use it.
Bytes RealSheet() {
    std::ifstream in(std::string(GLYPHRAIN_SOURCE_DIR) + "/resources/glyphsheet.bmp",
                     std::ios::binary);
    // The extra parentheses round the first iterator keep this a variable definition; without them
    // it would declare a function.
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return file.size() > 14 ? Bytes(file.begin() + 14, file.end()) : Bytes{};
}

class GlyphSheetTest : public CoreTest {
protected:
    // glyphSheet is a global that outlives the test object, so its handles must not reach the next
    // test.
    void TearDown() override { ResetGlyphSheet(); }
};

TEST_F(GlyphSheetTest, RealSheetGivesAFullPaletteAndPixelsFromByte1064) {
    const Bytes sheet = RealSheet();
    ASSERT_EQ(sheet.size(), 26546u);
    fake::Sheet().resources[GlyphSheetId] = sheet;

    const platform::Palette palette = LoadGlyphSheet(kModule, fake::kWindowContext, GlyphSheetId);

    ASSERT_EQ(palette, fake::kFirstPalette);
    const std::vector<platform::PaletteColour>& entries = fake::Sheet().palettes[palette];
    ASSERT_EQ(entries.size(), 256u);
    // The palette wants red, green, blue, while the table holds blue first; hence the offsets 2, 1
    // and 0 within each four-byte entry.
    for (std::size_t k = 0; k < 256; ++k) {
        EXPECT_EQ(entries[k].red, sheet[40 + 4 * k + 2]) << k;
        EXPECT_EQ(entries[k].green, sheet[40 + 4 * k + 1]) << k;
        EXPECT_EQ(entries[k].blue, sheet[40 + 4 * k]) << k;
        EXPECT_EQ(entries[k].flags, 0) << k;
    }
    EXPECT_EQ(glyphSheet.bitmap, fake::kFirstBitmap);
    // The palette is realized in the target before the pixels are converted for it.
    EXPECT_EQ(fake::CallLog(),
              (std::vector<std::string>{"FindBitmapResource(104)", "CreateColourPalette(256)",
                                        "SelectForegroundPalette(0x100,0x3000)",
                                        "RealizeContextPalette(0x100)",
                                        "CreateDeviceBitmap(0x100,0,1064)"}));
}

TEST_F(GlyphSheetTest, ColourCountAndPixelOffsetFollowTheHeader) {
    // A colour count of 0 means 2 to the power of bits. The pixels follow the 40-byte header and
    // the table, so 16 entries give 40 + 64 = 104, 5 give 60, 2 give 48 and 256 give 1064.
    const struct {
        std::uint16_t bits;
        std::uint32_t coloursUsed;
        std::size_t entries;
        std::int64_t pixelOffset;
    } cases[] = {{4, 0, 16, 104}, {4, 5, 5, 60}, {8, 5, 5, 60}, {1, 0, 2, 48}, {8, 0, 256, 1064}};
    for (const auto& c : cases) {
        // Each case starts from an empty fake and an empty glyphSheet; the check below for exactly
        // one bitmap depends on it. The resource has to be put in after the reset.
        fake::Reset();
        ResetGlyphSheet();
        fake::Sheet().resources[7] = PackedBitmap(c.bits, c.coloursUsed, 14, 14, c.entries);
        const platform::Palette palette = LoadGlyphSheet(kModule, fake::kWindowContext, 7);
        ASSERT_FALSE(platform::IsNone(palette)) << c.bits << "/" << c.coloursUsed;
        const auto& entries = fake::Sheet().palettes[palette];
        ASSERT_EQ(entries.size(), c.entries);
        EXPECT_EQ(entries.back().red, c.entries - 1);
        // The expected values wrap just as PackedBitmap wrapped them. Red needs no cast, since the
        // highest index is 255.
        EXPECT_EQ(entries.back().green, static_cast<std::uint8_t>(2 * (c.entries - 1)));
        EXPECT_EQ(entries.back().blue, static_cast<std::uint8_t>(3 * (c.entries - 1)));
        ASSERT_EQ(fake::Sheet().bitmaps.size(), 1u);
        const fake::SheetState::BitmapSource& source = fake::Sheet().bitmaps.begin()->second;
        EXPECT_EQ(source.headerOffset, 0);
        EXPECT_EQ(source.pixelOffset, c.pixelOffset);
        // The backend is handed the layout as decoded, so it never parses the header again.
        const platform::PackedBitmap& packed = source.packed;
        EXPECT_EQ(packed.pixels - packed.header, c.pixelOffset);
        EXPECT_EQ(packed.colourTable - packed.header, 40);
        EXPECT_EQ(packed.colourCount, static_cast<std::int32_t>(c.entries));
        EXPECT_EQ(packed.bitsPerPixel, c.bits);
        EXPECT_EQ(packed.width, 14);
        EXPECT_EQ(packed.rows, 14);
        EXPECT_EQ(packed.stride, (14 * c.bits + 31) / 32 * 4);
        EXPECT_TRUE(packed.bottomUp);
    }
}

TEST_F(GlyphSheetTest, MissingResourceGivesNothing) {
    EXPECT_TRUE(platform::IsNone(LoadGlyphSheet(kModule, fake::kWindowContext, GlyphSheetId)));
    EXPECT_TRUE(platform::IsNone(glyphSheet.bitmap));
    EXPECT_EQ(fake::CallLog(), std::vector<std::string>{"FindBitmapResource(104)"});
}

// Whatever the resource claims, nothing is read or handed on beyond its size.
TEST_F(GlyphSheetTest, MalformedOrTruncatedResourceCountsAsMissing) {
    // The valid bitmap that the bad cases start from has 40 + 1024 + 364 * 70 = 26544 bytes with
    // nothing to spare, so losing a single byte already cuts the last pixel row.
    const Bytes good = PackedBitmap(8, 0, 364, 70, 256);
    // Changes one header field in a copy, so the cases stay independent of each other. The offsets
    // used are 0 header size, 4 width, 8 height, 14 bits per pixel, 16 compression and 32 colours
    // used.
    const auto with = [&](std::size_t at, std::uint32_t v, std::size_t width) {
        Bytes b = good;
        Put(b, at, v, width);
        return b;
    };
    // Several values aim at arithmetic limits. 0x40000000 colours times 4 bytes wraps to 0 in 32
    // bits, 0x80000000 is a height whose negation does not fit 32 bits, and 0x7FFFFFFF pixels at 8
    // bits exceed 32 bits. 0xFFFFFFF0 is a width of -16, and 1000 table bytes hold 250 of the 256
    // entries.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", Bytes{}},
        {"shorter than the header", Bytes(good.begin(), good.begin() + 39)},
        {"colour table cut", Bytes(good.begin(), good.begin() + 40 + 1000)},
        {"last pixel row cut", Bytes(good.begin(), good.end() - 1)},
        {"header size 12", with(0, 12, 4)},
        {"header size 124", with(0, 124, 4)},
        {"colours used 257", with(32, 257, 4)},
        {"colours used huge", with(32, 0x40000000, 4)},
        {"24 bits per pixel", with(14, 24, 2)},
        {"32 bits per pixel", with(14, 32, 2)},
        {"0 bits per pixel", with(14, 0, 2)},
        {"run-length compressed", with(16, 1, 4)},
        {"zero width", with(4, 0, 4)},
        {"negative width", with(4, 0xFFFFFFF0u, 4)},
        {"zero height", with(8, 0, 4)},
        {"height far beyond the data", with(8, 0x7FFFFFFF, 4)},
        {"most negative height", with(8, 0x80000000u, 4)},
        {"width whose rows overflow 32 bits", with(4, 0x7FFFFFFF, 4)},
    };
    for (const auto& c : cases) {
        fake::Reset();
        ResetGlyphSheet();
        fake::Sheet().resources[GlyphSheetId] = c.bytes;
        EXPECT_TRUE(platform::IsNone(LoadGlyphSheet(kModule, fake::kWindowContext, GlyphSheetId)))
            << c.what;
        EXPECT_TRUE(platform::IsNone(glyphSheet.bitmap)) << c.what;
        EXPECT_EQ(fake::CallLog().size(), 1u) << c.what << ": only the resource was looked up";
    }
}

// The buffer ends exactly at the last pixel row, the accepted side of the limit whose other side
// is the case with one byte cut. The decoded rows are the positive 70, and the direction moves to
// bottomUp.
TEST_F(GlyphSheetTest, TopDownAndExactlySizedBitmapsAreAccepted) {
    fake::Sheet().resources[GlyphSheetId] = PackedBitmap(8, 0, 364, -70, 256);
    EXPECT_FALSE(platform::IsNone(LoadGlyphSheet(kModule, fake::kWindowContext, GlyphSheetId)));
    ASSERT_FALSE(platform::IsNone(glyphSheet.bitmap));
    const platform::PackedBitmap& packed = fake::Sheet().bitmaps.at(glyphSheet.bitmap).packed;
    EXPECT_FALSE(packed.bottomUp);
    EXPECT_EQ(packed.rows, 70);
    EXPECT_EQ(packed.stride, 364);
}

// The two results are independent: a failed palette is returned as none while the bitmap is still
// made, and a failed bitmap leaves the returned palette usable.
TEST_F(GlyphSheetTest, FailedPaletteOrBitmapLeavesJustThatNone) {
    fake::Sheet().resources[GlyphSheetId] = RealSheet();
    fake::Sheet().paletteFails = true;
    EXPECT_TRUE(platform::IsNone(LoadGlyphSheet(kModule, fake::kWindowContext, GlyphSheetId)));
    EXPECT_FALSE(platform::IsNone(glyphSheet.bitmap));

    fake::Reset();
    ResetGlyphSheet();
    fake::Sheet().resources[GlyphSheetId] = RealSheet();
    fake::Sheet().bitmapFails = true;
    EXPECT_FALSE(platform::IsNone(LoadGlyphSheet(kModule, fake::kWindowContext, GlyphSheetId)));
    EXPECT_TRUE(platform::IsNone(glyphSheet.bitmap));
}

// The first call has no earlier selection to give back; the second returns the first palette. The
// count of 2 shows that the palette is realized on both calls.
TEST_F(GlyphSheetTest, SelectSheetPaletteSelectsRealizesAndGivesThePrevious) {
    const auto first = static_cast<platform::Palette>(0x77);
    const auto second = static_cast<platform::Palette>(0x78);
    EXPECT_TRUE(platform::IsNone(SelectSheetPalette(fake::kWindowContext, first)));
    EXPECT_EQ(SelectSheetPalette(fake::kWindowContext, second), first);
    EXPECT_EQ(fake::Sheet().selectedPalette[fake::kWindowContext], second);
    EXPECT_EQ(fake::Sheet().realized[fake::kWindowContext], 2);
}

// The window's context is only borrowed during opening, so none is held afterwards. The bitmap
// stays selected in the memory context, and the one it displaced is remembered, because closing
// must select that back first: GDI does not delete a bitmap that is still selected in a context.
TEST_F(GlyphSheetTest, OpenAndCloseMakeAndReleaseEverythingInOrder) {
    fake::Sheet().resources[GlyphSheetId] = RealSheet();
    OpenGlyphSheet(kModule, fake::kSaverWindow);

    EXPECT_EQ(glyphSheet.palette, fake::kFirstPalette);
    EXPECT_EQ(glyphSheet.bitmap, fake::kFirstBitmap);
    EXPECT_EQ(glyphSheet.memoryContext, fake::kFirstMemoryContext);
    EXPECT_EQ(glyphSheet.previousBitmap, fake::kStockBitmap);
    EXPECT_EQ(fake::Sheet().selectedObject[fake::kFirstMemoryContext],
              static_cast<platform::DrawObject>(fake::kFirstBitmap));
    EXPECT_EQ(fake::Host().contextsHeld, 0);
    EXPECT_EQ(fake::CallLog(),
              (std::vector<std::string>{
                  "AcquireWindowContext()", "CreateMemoryContext(0x100)", "FindBitmapResource(104)",
                  "CreateColourPalette(256)", "SelectForegroundPalette(0x100,0x3000)",
                  "RealizeContextPalette(0x100)", "CreateDeviceBitmap(0x100,0,1064)",
                  "SelectBitmap(0x5000,0x4000)", "ReleaseWindowContext()"}));

    // Cleared so that the next comparison sees the calls of the close alone.
    fake::CallLog().clear();
    CloseGlyphSheet();
    EXPECT_EQ(fake::CallLog(), (std::vector<std::string>{
                                   "SelectObjectBack(0x5000,0x6000)", "DeleteMemoryContext(0x5000)",
                                   "DeleteBitmap(0x4000)", "DeletePalette(0x3000)"}));
    EXPECT_TRUE(fake::Sheet().memoryContexts.empty());
    EXPECT_TRUE(fake::Sheet().liveBitmaps.empty());
    EXPECT_TRUE(fake::Sheet().livePalettes.empty());
    EXPECT_TRUE(platform::IsNone(glyphSheet.memoryContext));

    fake::CallLog().clear();
    CloseGlyphSheet();
    EXPECT_TRUE(fake::CallLog().empty()) << "a second close releases nothing twice";
}

// With no bitmap to select, there is no previous one to remember, so closing must skip the
// select-back and both object deletions and release just the memory context.
TEST_F(GlyphSheetTest, OpenWithoutTheResourceKeepsOnlyTheMemoryContext) {
    OpenGlyphSheet(kModule, fake::kSaverWindow);
    EXPECT_TRUE(platform::IsNone(glyphSheet.palette));
    EXPECT_TRUE(platform::IsNone(glyphSheet.bitmap));
    EXPECT_TRUE(platform::IsNone(glyphSheet.previousBitmap));
    EXPECT_EQ(glyphSheet.memoryContext, fake::kFirstMemoryContext);
    EXPECT_EQ(fake::Host().contextsHeld, 0);

    fake::CallLog().clear();
    CloseGlyphSheet();
    EXPECT_EQ(fake::CallLog(), std::vector<std::string>{"DeleteMemoryContext(0x5000)"});
    EXPECT_TRUE(fake::Sheet().memoryContexts.empty());
}

// The comparison covers the whole resource. Header, table and pixel rows make 26544 bytes, so the
// 26546 include two bytes after the last row, which PackSheet has to reproduce as well.
TEST(GlyphStrokesTest, AtFourteenPixelsTheyDrawBitmap104ByteForByte) {
    const Bytes sheet = RealSheet();
    ASSERT_EQ(sheet.size(), 26546u);
    const glyphart::PackedSheet drawn = glyphart::PackSheet(glyphart::DrawSheet(14));
    EXPECT_TRUE(Bytes(drawn.bytes.get(), drawn.bytes.get() + drawn.size) == sheet);
}

// Larger cells keep the layout, the colours and each band's own ramp; each glyph's strokes grow
// with the scale's square, the glow round them (a few pixels wide at any scale) with its edge.
TEST(GlyphStrokesTest, LargerCellsDrawTheSameGlyphsLarger) {
    const glyphart::Sheet base = glyphart::DrawSheet(14);
    // Counts the pixels of glyph g in the top band whose index is not 0, the background.
    const auto lit = [](const glyphart::Sheet& sheet, std::int32_t cell, std::int32_t g) {
        std::int32_t count = 0;
        for (std::int32_t y = 0; y < cell; ++y) {
            for (std::int32_t x = 0; x < cell; ++x) {
                count +=
                    sheet.pixels[static_cast<std::size_t>(y * sheet.width + g * cell + x)] != 0;
            }
        }
        return count;
    };
    // The scales are 1.5, about 1.79, 2 and 4, so both whole and fractional enlargements are
    // covered.
    for (const std::int32_t cell : {21, 25, 28, 56}) {
        const glyphart::Sheet sheet = glyphart::DrawSheet(cell);
        ASSERT_EQ(sheet.width, 26 * cell);
        ASSERT_EQ(sheet.height, 5 * cell);
        EXPECT_TRUE(sheet.colours == base.colours) << cell;
        for (std::int32_t y = 0; y < sheet.height; ++y) {
            const std::int32_t band = y / cell;
            for (std::int32_t x = 0; x < sheet.width; ++x) {
                const std::uint8_t index =
                    sheet.pixels[static_cast<std::size_t>(y * sheet.width + x)];
                // Each of the five bands owns 51 palette indexes: 1 to 51 for band 0, 52 to 102
                // for band 1, up to 205 to 255 for band 4. Index 0 may occur in all of them.
                ASSERT_TRUE(index == 0 || (index - 1) / 51 == band)
                    << cell << ": " << x << "," << y;
            }
        }
        // At 28 pixels the scale is 2 and the area 4, so a glyph must light more than 2 and fewer
        // than 5.2 times the pixels it has at 14.
        const double area = (cell / 14.0) * (cell / 14.0);
        for (std::int32_t g = 0; g < 26; ++g) {
            const double grown = static_cast<double>(lit(sheet, cell, g)) / lit(base, 14, g);
            EXPECT_GT(grown, cell / 14.0) << cell << " glyph " << g;
            EXPECT_LT(grown, 1.3 * area) << cell << " glyph " << g;
        }
        platform::PackedBitmap packed;
        const glyphart::PackedSheet bytes = glyphart::PackSheet(sheet);
        ASSERT_TRUE(DecodePackedBitmap({bytes.bytes.get(), bytes.size}, &packed)) << cell;
        // Samples column 5, row 7 of glyph 3 in the last band, which is x = 89, y = 119 at 28
        // pixels. The same x and y must find the same index after packing and decoding.
        EXPECT_EQ(
            PackedPixelIndex(packed, 3 * cell + 5, 4 * cell + 7),
            sheet.pixels[static_cast<std::size_t>((4 * cell + 7) * sheet.width + 3 * cell + 5)]);
    }
}

// The grid's cell size picks the sheet: bitmap 104 at 14 pixels, the strokes drawn at any other.
TEST_F(GlyphSheetTest, TheGridsCellSizeChoosesTheResourceOrTheDrawnSheet) {
    fake::Sheet().resources[GlyphSheetId] = RealSheet();
    for (const std::int32_t cell : {14, 21, 28}) {
        fake::Reset();
        fake::Sheet().resources[GlyphSheetId] = RealSheet();
        ResetGlyphSheet();
        // The loader takes the cell size from this global, not from a parameter, so it has to be
        // set before the call.
        cellGrid.cellWidth = cellGrid.cellHeight = cell;
        ASSERT_FALSE(platform::IsNone(LoadGlyphSheet(kModule, fake::kWindowContext, GlyphSheetId)));
        EXPECT_EQ(glyphSheet.cell, cell);
        const auto& made = fake::Sheet().bitmaps.at(glyphSheet.bitmap).packed;
        EXPECT_EQ(made.width, 26 * cell);
        EXPECT_EQ(made.rows, 5 * cell);
        const std::vector<std::string>& log = fake::CallLog();
        // The resource is present at all three sizes, so a count of 0 shows that the sheet was
        // drawn by choice and not because the lookup failed.
        EXPECT_EQ(std::count(log.begin(), log.end(), "FindBitmapResource(104)"), cell == 14 ? 1 : 0)
            << cell;
    }
}

}  // namespace
