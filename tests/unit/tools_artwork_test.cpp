// The committed picture resources: they are exactly what the drawing tool writes, the glyph
// sheet has the packed layout, colours and shapes the loader and renderer rely on, and the
// cursor is invisible.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/unit/core_test.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector instead of an error, so callers check the
// size or emptiness of the result before they index into it.
Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Resource(const char* name) {
    return std::string(GLYPHRAIN_SOURCE_DIR) + "/resources/" + name;
}

// Little-endian: the byte at the lowest offset is the least significant, so 28 00 00 00 in hex
// reads as 40. The top byte is widened to unsigned first, because a value of 0x80 or more shifted
// by 24 would land in the sign bit of an int. The caller must make sure that four bytes exist from
// the given offset.
std::uint32_t U32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint32_t U16(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

TEST(ArtworkTest, CommittedFilesAreWhatTheToolDraws) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/glyphrain-art-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string command = std::string(GLYPHRAIN_DRAW_RESOURCES) + " " + folder;
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"glyphsheet.bmp", "invisible.cur", "glyphrain.ico"}) {
        const Bytes drawn = ReadAll(std::string(folder) + "/" + name);
        // Without this check a file missing on both sides would pass, since two empty vectors
        // compare equal.
        EXPECT_FALSE(drawn.empty()) << name;
        EXPECT_TRUE(drawn == ReadAll(Resource(name))) << name << " differs from the tool's output";
        std::remove((std::string(folder) + "/" + name).c_str());
    }
    // rmdir removes only an empty folder, which is why the loop deletes each file after comparing
    // it.
    rmdir(folder);
}

// The sheet as the resource holds it: the .bmp without its 14-byte file header.
class SheetFileTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        file = ReadAll(Resource("glyphsheet.bmp"));
        // 26546 is 40 bytes of info header, 1024 of palette, 364 * 70 = 25480 of pixels and 2
        // bytes after them. A fatal failure here keeps the test body from running, so the fixed
        // offsets used below stay inside the data.
        ASSERT_EQ(file.size(), 14u + 26546u);
        packed.assign(file.begin() + 14, file.end());
    }
    // Colour index of the top-down pixel (x, y); rows are stored bottom row first.
    std::uint8_t Index(std::int32_t x, std::int32_t y) const {
        // Pixels start at 40 + 1024 = 1064, and a row needs no padding because 364 is a multiple
        // of 4. The top left pixel (0, 0) is therefore at 1064 + 69 * 364 = 26180, and (0, 69) at
        // 1064.
        return packed[1064 + static_cast<std::size_t>((69 - y) * 364 + x)];
    }
    // Red, green, blue of a colour index.
    std::uint32_t Channel(std::uint8_t index, std::int32_t channel) const {
        // Palette entries are stored as blue, green, red, reserved, so the channel number counts
        // backwards from offset 2. Green of colour 1 is at 40 + 4 + 2 - 1 = 45.
        return packed[40 + 4u * index + 2 - channel];
    }
    Bytes file, packed;
};

TEST_F(SheetFileTest, FileAndInfoHeadersFollowThePackedLayout) {
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(U32(file, 2), file.size());
    EXPECT_EQ(U32(file, 10), 14u + 1064u);  // pixel offset within the file
    // Offsets are relative to the info header, not the file. The value at offset 20 equals the
    // length of the whole packed block.
    const struct {
        std::size_t at, width;
        std::uint32_t value;
    } fields[] = {{0, 4, 40},     {4, 4, 364},   {8, 4, 70},    {12, 2, 1}, {14, 2, 8}, {16, 4, 0},
                  {20, 4, 26546}, {24, 4, 2834}, {28, 4, 2834}, {32, 4, 0}, {36, 4, 0}};
    for (const auto& f : fields) {
        EXPECT_EQ(f.width == 4 ? U32(packed, f.at) : U16(packed, f.at), f.value)
            << "offset " << f.at;
    }
    // Reading all four bytes at once covers the reserved byte too. The shape test relies on this
    // entry when it takes index 0 as unlit.
    EXPECT_EQ(U32(packed, 40), 0u) << "colour 0 is black";
    for (std::size_t k = 0; k < 256; ++k) {
        EXPECT_EQ(packed[40 + 4 * k + 3], 0) << "reserved byte of colour " << k;
    }
}

TEST_F(SheetFileTest, BandMaximaAreExact) {
    // One row for each band from dimmest to brightest, in the order red, green, blue.
    const std::uint32_t expected[5][3] = {
        {31, 65, 31}, {52, 109, 52}, {80, 163, 80}, {112, 204, 109}, {207, 255, 207}};
    for (std::int32_t band = 0; band < 5; ++band) {
        std::uint32_t top[3] = {0, 0, 0};
        // A band is 14 rows high, so band 2 covers rows 28 to 41 and the five bands fill all 70
        // rows.
        for (std::int32_t y = 14 * band; y < 14 * band + 14; ++y) {
            for (std::int32_t x = 0; x < 364; ++x) {
                for (std::int32_t c = 0; c < 3; ++c) {
                    // Each channel keeps its own maximum, so the three results may come from
                    // different pixels.
                    top[c] = std::max(top[c], Channel(Index(x, y), c));
                }
            }
        }
        EXPECT_EQ(top[0], expected[band][0]) << "band " << band;
        EXPECT_EQ(top[1], expected[band][1]) << "band " << band;
        EXPECT_EQ(top[2], expected[band][2]) << "band " << band;
    }
}

TEST_F(SheetFileTest, TwentySixDistinctShapesTheSameInEveryBandOnBlack) {
    std::set<std::vector<bool>> shapes;
    for (std::int32_t g = 0; g < 26; ++g) {
        std::vector<bool> band0;
        for (std::int32_t band = 0; band < 5; ++band) {
            std::vector<bool> lit;
            std::uint32_t brightest = 0;
            for (std::int32_t y = 0; y < 14; ++y) {
                for (std::int32_t x = 0; x < 14; ++x) {
                    // Glyphs run across and bands run down in cells of 14 by 14: glyph 2 in band 3
                    // starts at column 28, row 42.
                    const std::uint8_t index = Index(14 * g + x, 14 * band + y);
                    // A shape is judged by index and not by colour, so the bands can differ in
                    // brightness and still compare equal.
                    lit.push_back(index != 0);
                    brightest = std::max(brightest, Channel(index, 1));
                }
            }
            // Corners stay black, so a copied cell covers what was there before.
            EXPECT_FALSE(lit[0] || lit[13] || lit[13 * 14] || lit[14 * 14 - 1]) << g;
            EXPECT_GT(brightest, 0u) << "glyph " << g << " band " << band << " is empty";
            if (band == 0) {
                band0 = lit;
            } else {
                EXPECT_EQ(lit, band0) << "glyph " << g << " band " << band;
            }
        }
        // Two glyphs of the same shape would collapse into one entry and leave the set smaller
        // than 26.
        shapes.insert(band0);
    }
    EXPECT_EQ(shapes.size(), 26u);
}

TEST_F(SheetFileTest, BandsGrowBrighterInGreen) {
    // The same pixel of a glyph is at least as bright in green in every higher band.
    for (std::int32_t x = 0; x < 364; ++x) {
        for (std::int32_t y = 0; y < 14; ++y) {
            for (std::int32_t band = 1; band < 5; ++band) {
                // Comparing neighbouring bands is enough, since the order carries over from each
                // band to the next.
                EXPECT_GE(Channel(Index(x, 14 * band + y), 1),
                          Channel(Index(x, 14 * (band - 1) + y), 1));
            }
        }
    }
}

TEST(ArtworkTest, CursorIsAnInvisible32x32MonochromeCursor) {
    const Bytes cur = ReadAll(Resource("invisible.cur"));
    // Directory header, directory entry, info header, two palette colours and two masks. A mask of
    // 32 by 32 single bits takes 32 * 4 = 128 bytes.
    ASSERT_EQ(cur.size(), 6u + 16u + 40u + 8u + 128u + 128u);
    EXPECT_EQ(U16(cur, 0), 0u);
    EXPECT_EQ(U16(cur, 2), 2u);  // cursor
    EXPECT_EQ(U16(cur, 4), 1u);
    EXPECT_EQ(cur[6], 32);
    EXPECT_EQ(cur[7], 32);
    EXPECT_EQ(U16(cur, 10), 0u);  // hot spot
    EXPECT_EQ(U16(cur, 12), 0u);
    // The image follows the 6-byte header and its single 16-byte entry, hence 22.
    EXPECT_EQ(U32(cur, 18), 22u);
    EXPECT_EQ(U32(cur, 22 + 4), 32u);
    EXPECT_EQ(U32(cur, 22 + 8), 64u);  // XOR and AND masks stacked
    EXPECT_EQ(U16(cur, 22 + 14), 1u);
    const std::size_t xorMask = 22 + 40 + 8;
    // An AND bit of 1 keeps the screen pixel and an XOR bit of 0 does not invert it, so the cursor
    // leaves no trace.
    for (std::size_t i = 0; i < 128; ++i) {
        EXPECT_EQ(cur[xorMask + i], 0x00) << i;
        EXPECT_EQ(cur[xorMask + 128 + i], 0xFF) << i;
    }
}

TEST(ArtworkTest, IconHoldsThreeSizes) {
    const Bytes ico = ReadAll(Resource("glyphrain.ico"));
    ASSERT_GE(ico.size(), 6u + 3 * 16u);
    EXPECT_EQ(U16(ico, 2), 1u);
    ASSERT_EQ(U16(ico, 4), 3u);
    const std::uint32_t sizes[3] = {16, 32, 48};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t entry = 6 + 16 * i;
        EXPECT_EQ(ico[entry], sizes[i]);
        EXPECT_EQ(U16(ico, entry + 6), 32u);
        const std::uint32_t size = U32(ico, entry + 8), offset = U32(ico, entry + 12);
        // The sum is formed in size_t, so that a large offset and size cannot wrap around in 32
        // bits and pass.
        ASSERT_LE(static_cast<std::size_t>(offset) + size, ico.size());
        EXPECT_EQ(U32(ico, offset + 4), sizes[i]);
        // The stored height counts the colour rows and the mask rows together, so the 16-pixel
        // image says 32.
        EXPECT_EQ(U32(ico, offset + 8), 2 * sizes[i]);
    }
}

}  // namespace
