// The rain's hue: the names and #RRGGBB the command line takes, and the tint of the real sheet's
// colour table (green unchanged, highlights near white, levels in order) as the loader uses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/settings.h"
#include "platform/fake/fake.h"
#include "render/glyph_sheet.h"
#include "render/rain_colour.h"
#include "tests/unit/core_test.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the bitmap from the source tree and drops its first 14 bytes, the BMP file header, so the
// result starts at the info header as a bitmap resource does. A file that is missing or no longer
// than 14 bytes gives an empty vector, so callers must check before indexing.
Bytes RealSheet() {
    std::ifstream in(std::string(GLYPHRAIN_SOURCE_DIR) + "/resources/glyphsheet.bmp",
                     std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return file.size() > 14 ? Bytes(file.begin() + 14, file.end()) : Bytes{};
}

// Starts at zero so that std::max can build up each channel from nothing.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The largest red, green and blue of each of the five bands, drawn with a colour table.
std::vector<Rgb> BandMaxima(const platform::PackedBitmap& sheet, const std::uint8_t* table) {
    std::vector<Rgb> bands(5);
    for (std::int32_t y = 0; y < 70; ++y) {
        for (std::int32_t x = 0; x < sheet.width; ++x) {
            // Table entries are four bytes in the order blue, green, red, so pixel index 3 reads
            // from byte 12.
            const std::uint8_t* quad = table + 4 * PackedPixelIndex(sheet, x, y);
            // Bands are 14 pixels high: row 13 is still band 0, row 14 starts band 1 and row 69
            // ends band 4.
            Rgb& band = bands[static_cast<std::size_t>(y / 14)];
            band.red = std::max<int>(band.red, quad[2]);
            band.green = std::max<int>(band.green, quad[1]);
            band.blue = std::max<int>(band.blue, quad[0]);
        }
    }
    return bands;
}

TEST(RainColour, NamesAndHexadecimal) {
    struct Case {
        const char* text;
        bool accepted;
        std::int32_t colour;
    };
    // Colours hold red in the low byte, so #FF8000 becomes 0x000080FF. The colour in a rejected
    // row is not compared.
    const Case cases[] = {
        {"green", true, 0x0000FF00},
        {"RED", true, 0x002828FF},
        {"Amber", true, 0x0000B0FF},
        {"#FF8000", true, 0x000080FF},
        {"#00ff7f", true, 0x007FFF00},
        {"#000000", true, 0},
        {"#FFF", false, 0},
        {"#FF80001", false, 0},
        {"#GG0000", false, 0},
        {"FF8000", false, 0},
        {"", false, 0},
        {"greenish", false, 0},
        {"gree", false, 0},
        {"#", false, 0},
    };
    for (const Case& c : cases) {
        // -1 is a marker no accepted row uses: a rejected text must leave it untouched.
        std::int32_t colour = -1;
        EXPECT_EQ(ParseRainColour(c.text, &colour), c.accepted) << c.text;
        EXPECT_EQ(colour, c.accepted ? c.colour : -1) << c.text;
    }
    EXPECT_FALSE(ParseRainColour(nullptr, nullptr));
    for (const NamedRainColour& named : kRainColours) {
        std::int32_t colour = -1;
        EXPECT_TRUE(ParseRainColour(named.name, &colour) && colour == named.colour) << named.name;
    }
}

TEST(RainColour, GreenKeepsTheSheetsTableByteForByte) {
    const Bytes sheet = RealSheet();
    // Must stop the test here, since the offsets below would run past the end of an empty sheet.
    ASSERT_EQ(sheet.size(), 26546u);
    // The colour table follows the 40-byte info header: 256 entries of 4 bytes.
    Bytes table(sheet.begin() + 40, sheet.begin() + 40 + 1024);
    TintColourTable(table.data(), 256, kGreenRain);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), sheet.begin() + 40));
}

TEST(RainColour, EveryHueKeepsItsLevelsInOrderAndItsHighlightsNearWhite) {
    const Bytes sheet = RealSheet();
    platform::PackedBitmap packed;
    ASSERT_TRUE(DecodePackedBitmap(platform::ResourceBytes{sheet.data(), sheet.size()}, &packed));
    std::vector<std::int32_t> colours;
    for (const NamedRainColour& named : kRainColours) {
        colours.push_back(named.colour);
    }
    colours.push_back(0x00204080);  // any colour, darker than every preset
    for (const std::int32_t colour : colours) {
        // Tinting works in place, so each hue needs a fresh copy or the tints would add up.
        Bytes table(packed.colourTable, packed.colourTable + 1024);
        TintColourTable(table.data(), 256, colour);
        const std::vector<Rgb> bands = BandMaxima(packed, table.data());
        // Compares bands 1 to 3 with the one below; band 4, the highlights, has its own limits.
        for (std::size_t b = 1; b < 4; ++b) {
            const auto light = [](const Rgb& c) { return c.red + c.green + c.blue; };
            EXPECT_GT(light(bands[b]), light(bands[b - 1])) << std::hex << colour << " band " << b;
        }
        const Rgb& highlight = bands[4];
        EXPECT_GE(std::min({highlight.red, highlight.green, highlight.blue}), 200)
            << std::hex << colour;
        // Stricter than the minimum alone: three channels at 200 give only 600, while 200, 230 and
        // 230 just pass.
        EXPECT_GE(highlight.red + highlight.green + highlight.blue, 660) << std::hex << colour;
        EXPECT_EQ(table[0] | table[1] | table[2], 0) << "the ground stays black";
    }
    // A hue shows in the brightest band: red rain is red.
    Bytes table(packed.colourTable, packed.colourTable + 1024);
    // Relies on the third preset being red, so reordering kRainColours breaks this check.
    TintColourTable(table.data(), 256, kRainColours[2].colour);
    const Rgb red = BandMaxima(packed, table.data())[3];
    EXPECT_GT(red.red, red.green + 60);
    EXPECT_GT(red.red, red.blue + 60);
}

class RainColourSheetTest : public CoreTest {
protected:
    // The loader fills the shared glyphSheet, which must not carry over into the next test.
    void TearDown() override { ResetGlyphSheet(); }
};

TEST_F(RainColourSheetTest, TheLoaderTintsThePaletteAndTheBitmapsTable) {
    const Bytes sheet = RealSheet();
    fake::Sheet().resources[104] = sheet;
    // Set before the load, because the tint is applied while the sheet is being loaded.
    settings.RainColor = kRainColours[1].colour;
    const platform::Palette palette = LoadGlyphSheet(
        static_cast<platform::Module>(0x400000), static_cast<platform::DrawContext>(0x100), 104);
    ASSERT_FALSE(platform::IsNone(palette));
    Bytes expected(sheet.begin() + 40, sheet.begin() + 40 + 1024);
    // Tints the raw table separately, giving the bytes that both the palette and the bitmap must
    // match.
    TintColourTable(expected.data(), 256, kRainColours[1].colour);
    const std::vector<platform::PaletteColour>& entries = fake::Sheet().palettes[palette];
    ASSERT_EQ(entries.size(), 256u);
    for (std::size_t k = 0; k < 256; ++k) {
        EXPECT_EQ(entries[k].blue, expected[4 * k]) << k;
        EXPECT_EQ(entries[k].green, expected[4 * k + 1]) << k;
        EXPECT_EQ(entries[k].red, expected[4 * k + 2]) << k;
    }
    EXPECT_EQ(fake::Sheet().bitmaps[glyphSheet.bitmap].colourTable, expected);
    // The pixels still begin right after header and table: 40 + 1024 = 1064.
    EXPECT_EQ(fake::Sheet().bitmaps[glyphSheet.bitmap].pixelOffset, 1064) << "pixels unmoved";
}

}  // namespace
