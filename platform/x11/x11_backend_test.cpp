// The X11 and Pango backend against a real X server: the sheet pixmap's exact colours, frames
// read back from a real window (also after it was exposed and resized), and a real face's mask.
// GoogleTest first: Xlib defines macros (None, Bool) that its names would collide with.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xutil.h>
// clang-format on

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/saver_window.h"
#include "app/startup.h"
#include "config/settings.h"
#include "message/message_canvas.h"
#include "message/text_canvas.h"
#include "platform/frame.h"
#include "platform/saver_host.h"
#include "platform/sheet.h"
#include "platform/system.h"
#include "platform/x11/x11_shared.h"
#include "platform/x11/x11_window.h"
#include "rain/cell_grid.h"
#include "render/glyph_sheet.h"

namespace {

constexpr int kSheetWidth = 364;
constexpr int kSheetHeight = 70;

std::vector<std::uint8_t> ReadSourceFile(const std::string& relative) {
    std::ifstream in(std::string(GLYPHRAIN_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

// The colour of sheet pixel (x, y), top-down, straight from the bitmap file.
Rgb SheetColour(const std::vector<std::uint8_t>& file, int x, int y) {
    const std::uint8_t* table = file.data() + 14 + 40;
    const std::uint8_t index = file[14 + 1064 + (kSheetHeight - 1 - y) * kSheetWidth + x];
    return Rgb{table[4 * index + 2], table[4 * index + 1], table[4 * index]};
}

// The visual's masks: an image read from a pixmap carries none of its own.
Rgb Unpack(const Visual* visual, unsigned long pixel) {
    auto channel = [pixel](unsigned long mask) {
        if (mask == 0) {
            return 0;
        }
        int shift = 0;
        while (((mask >> shift) & 1) == 0) ++shift;
        return static_cast<int>(((pixel & mask) >> shift) * 255 / (mask >> shift));
    };
    return Rgb{channel(visual->red_mask), channel(visual->green_mask), channel(visual->blue_mask)};
}

class X11BackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x11::OpenDisplay(nullptr));
        ResetGlyphSheet();
        ResetCellGrid();
        ResetSettings();
        ResetMessageCanvas();
        FixCellGrid();
        sheetFile = ReadSourceFile("resources/glyphsheet.bmp");
        ASSERT_EQ(sheetFile.size(), 26560u);
    }

    void TearDown() override {
        if (window != 0) {
            XDestroyWindow(Display(), window);
            XSync(Display(), False);
        }
    }

    ::Display* Display() { return x11::X().display; }

    ::Window MakeWindow(int width, int height) {
        window = XCreateSimpleWindow(Display(), x11::X().root, 0, 0, width, height, 0, 0,
                                     BlackPixel(Display(), x11::X().screen));
        XMapRaised(Display(), window);
        XSync(Display(), False);
        return window;
    }

    // Pixel (x, y) of the window's block read back from the server.
    std::vector<Rgb> Grab(::Drawable drawable, int x, int y, int width, int height) {
        XSync(Display(), False);
        XImage* image = XGetImage(Display(), drawable, x, y, width, height, AllPlanes, ZPixmap);
        std::vector<Rgb> out;
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                out.push_back(Unpack(x11::X().visual, XGetPixel(image, i, j)));
            }
        }
        XDestroyImage(image);
        return out;
    }

    std::vector<Rgb> SheetBlock(int sx, int sy) {
        std::vector<Rgb> out;
        for (int j = 0; j < kSheetCell; ++j) {
            for (int i = 0; i < kSheetCell; ++i) {
                out.push_back(SheetColour(sheetFile, sx + i, sy + j));
            }
        }
        return out;
    }

    std::vector<std::uint8_t> sheetFile;
    ::Window window = 0;
};

TEST_F(X11BackendTest, SheetPixmapHoldsEveryPixelInItsExactColour) {
    const auto module = static_cast<platform::Module>(1);
    const platform::DrawContext context = platform::AcquireWindowContext(platform::Window{});
    glyphSheet.palette = LoadGlyphSheet(module, context, GlyphSheetId);

    const x11::PaletteObject* palette = x11::FindPalette(glyphSheet.palette);
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->count, 256);
    for (int k = 0; k < 256; ++k) {
        const std::uint8_t* quad = sheetFile.data() + 14 + 40 + 4 * k;
        EXPECT_EQ(palette->colours[k].red, quad[2]);
        EXPECT_EQ(palette->colours[k].blue, quad[0]);
    }
    const x11::BitmapObject* bitmap = x11::FindBitmap(glyphSheet.bitmap);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->width, kSheetWidth);
    ASSERT_EQ(bitmap->height, kSheetHeight);
    const std::vector<Rgb> pixels = Grab(bitmap->pixmap, 0, 0, kSheetWidth, kSheetHeight);
    int mismatches = 0;
    for (int y = 0; y < kSheetHeight; ++y) {
        for (int x = 0; x < kSheetWidth; ++x) {
            mismatches += pixels[y * kSheetWidth + x] == SheetColour(sheetFile, x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(mismatches, 0);
    platform::DeleteBitmap(glyphSheet.bitmap);
    platform::DeletePalette(glyphSheet.palette);
    EXPECT_EQ(x11::FindBitmap(glyphSheet.bitmap), nullptr);

    // Another resource id is missing: no palette and no bitmap, and nothing reported.
    glyphSheet = GlyphSheet{};
    EXPECT_TRUE(platform::IsNone(LoadGlyphSheet(module, context, 105)));
    EXPECT_TRUE(platform::IsNone(glyphSheet.bitmap));
}

// Small packed bitmaps of each depth and row order, 5 pixels wide so that rows are padded: the
// pixmap follows the description the core decoded, pixel for pixel.
TEST_F(X11BackendTest, PixmapFollowsTheDecodedLayoutOfEachDepthAndRowOrder) {
    constexpr int kWidth = 5, kRows = 3;
    for (const int bits : {1, 4, 8}) {
        for (const bool bottomUp : {true, false}) {
            const int colours = bits == 1 ? 2 : 4;
            const int stride = (kWidth * bits + 31) / 32 * 4;
            std::vector<std::uint8_t> packed(40 + 4 * colours + stride * kRows, 0);
            const auto put32 = [&](std::size_t at, std::uint32_t v) {
                for (int k = 0; k < 4; ++k) packed[at + k] = static_cast<std::uint8_t>(v >> 8 * k);
            };
            put32(0, 40);
            put32(4, kWidth);
            put32(8, static_cast<std::uint32_t>(bottomUp ? kRows : -kRows));
            packed[12] = 1;
            packed[14] = static_cast<std::uint8_t>(bits);
            put32(32, static_cast<std::uint32_t>(colours));
            const auto colourOf = [](int index) {
                return Rgb{index == 0 ? 0 : 255, 85 * index, index == 3 ? 255 : 0};
            };
            for (int k = 0; k < colours; ++k) {
                const Rgb c = colourOf(k);
                packed[40 + 4 * k] = static_cast<std::uint8_t>(c.blue);
                packed[40 + 4 * k + 1] = static_cast<std::uint8_t>(c.green);
                packed[40 + 4 * k + 2] = static_cast<std::uint8_t>(c.red);
            }
            const auto indexAt = [&](int x, int y) { return (x + 2 * y) % colours; };
            for (int y = 0; y < kRows; ++y) {
                std::uint8_t* row =
                    packed.data() + 40 + 4 * colours + stride * (bottomUp ? kRows - 1 - y : y);
                for (int x = 0; x < kWidth; ++x) {
                    const int index = indexAt(x, y);
                    const int bit = x * bits;  // the leftmost pixel in the high bits
                    row[bit / 8] |= static_cast<std::uint8_t>(index << (8 - bits - bit % 8));
                }
            }
            platform::PackedBitmap layout{};
            ASSERT_TRUE(DecodePackedBitmap({packed.data(), packed.size()}, &layout));
            const platform::Bitmap bitmap =
                platform::CreateDeviceBitmap(platform::DrawContext{}, layout);
            const x11::BitmapObject* made = x11::FindBitmap(bitmap);
            ASSERT_NE(made, nullptr) << bits << (bottomUp ? " bottom-up" : " top-down");
            const std::vector<Rgb> pixels = Grab(made->pixmap, 0, 0, kWidth, kRows);
            for (int y = 0; y < kRows; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    EXPECT_EQ(pixels[y * kWidth + x], colourOf(indexAt(x, y)))
                        << bits << (bottomUp ? " bottom-up " : " top-down ") << x << "," << y;
                }
            }
            platform::DeleteBitmap(bitmap);
        }
    }
}

TEST_F(X11BackendTest, FramesReachTheWindowAndSurviveExposureAndResize) {
    MakeWindow(300, 200);
    ASSERT_TRUE(x11::AttachSaverWindow(static_cast<std::uint32_t>(window)));
    const auto handle = static_cast<platform::Window>(window);
    OpenGlyphSheet(static_cast<platform::Module>(1), handle);
    ASSERT_FALSE(platform::IsNone(glyphSheet.bitmap));

    // One frame: a level-3 glyph 25, a highlight glyph 0, and a glyph drawn then blanked.
    const platform::DrawContext context = platform::AcquireWindowContext(handle);
    platform::SetBackgroundBlack(context);
    platform::CopyBlock(context, 14, 28, 14, 14, glyphSheet.memoryContext, 350, 42);
    platform::CopyBlock(context, 42, 0, 14, 14, glyphSheet.memoryContext, 0, 56);
    platform::CopyBlock(context, 0, 0, 14, 14, glyphSheet.memoryContext, 28, 28);
    platform::BlankCell(context, platform::Rect{0, 0, 14, 14});
    platform::ReleaseWindowContext(handle, context);

    const std::vector<Rgb> black(14 * 14, Rgb{0, 0, 0});
    auto check = [&](const char* when) {
        EXPECT_EQ(Grab(window, 14, 28, 14, 14), SheetBlock(350, 42)) << when;
        EXPECT_EQ(Grab(window, 42, 0, 14, 14), SheetBlock(0, 56)) << when;
        EXPECT_EQ(Grab(window, 0, 0, 14, 14), black) << when;
    };
    check("after the frame");

    // Covered and uncovered: the server clears the window and asks for the picture again.
    XClearArea(Display(), window, 0, 0, 0, 0, True);
    XSync(Display(), False);
    x11::DispatchPendingEvents();
    check("after an exposure");

    // A new size is a size message to the core, and the picture stays.
    XResizeWindow(Display(), window, 420, 300);
    XSync(Display(), False);
    x11::DispatchPendingEvents();
    EXPECT_EQ(cellGrid.visibleColumns, 420 / 14 + 1);
    EXPECT_EQ(cellGrid.visibleRows, 300 / 14 + 1);
    XClearArea(Display(), window, 0, 0, 0, 0, True);
    XSync(Display(), False);
    x11::DispatchPendingEvents();
    check("after a resize");

    platform::DestroySaverWindow(handle);  // the destruction handler releases the sheet
    EXPECT_TRUE(platform::IsNone(glyphSheet.bitmap));
    XSync(Display(), False);
    EXPECT_EQ(x11::TakeLastError(), 0);
}

// The window gets each frame as a few fills, one per block shown; what it shows after each frame
// is what the calls, made one by one in their order, give: a cell drawn twice in a frame, a
// block off the grid of blocks, a copy that is not a whole cell over cells that wait. At the
// sheet's own cells and at twice their size.
TEST_F(X11BackendTest, FramesShowWhatTheCallsInTheirOrderGive) {
    for (const int cell : {14, 28}) {
        SCOPED_TRACE(cell);
        ScaleCellGrid(cell);
        const int columns = 12, rows = 8;
        MakeWindow(columns * cell, rows * cell);
        ASSERT_TRUE(x11::AttachSaverWindow(static_cast<std::uint32_t>(window)));
        const auto handle = static_cast<platform::Window>(window);
        OpenGlyphSheet(static_cast<platform::Module>(1), handle);
        ASSERT_EQ(glyphSheet.cell, cell);
        const ::Drawable sheet = x11::DrawableOf(glyphSheet.memoryContext);
        ASSERT_NE(sheet, 0u);
        const Pixmap expected = XCreatePixmap(Display(), window, columns * cell, rows * cell,
                                              static_cast<unsigned>(x11::X().depth));
        XFillRectangle(Display(), expected, x11::BlackGC(), 0, 0, columns * cell, rows * cell);

        std::uint32_t seed = 12345;
        const auto next = [&seed](std::uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        for (int frame = 0; frame < 6; ++frame) {
            const platform::DrawContext context = platform::AcquireWindowContext(handle);
            for (int k = 0; k < 120; ++k) {
                const int x = static_cast<int>(next(columns)) * cell;
                const int y = static_cast<int>(next(rows)) * cell;
                const std::uint32_t kind = next(20);
                if (kind < 12) {  // a block of the sheet
                    const int sx = static_cast<int>(next(26)) * cell;
                    const int sy = static_cast<int>(next(5)) * cell;
                    platform::CopyBlock(context, x, y, cell, cell, glyphSheet.memoryContext, sx,
                                        sy);
                    XCopyArea(Display(), sheet, expected, x11::CopyGC(), sx, sy, cell, cell, x, y);
                } else if (kind < 18) {
                    platform::BlankCell(context, platform::Rect{x, y, x + cell, y + cell});
                    XFillRectangle(Display(), expected, x11::BlackGC(), x, y, cell, cell);
                } else if (kind == 18) {  // off the blocks' grid
                    platform::CopyBlock(context, x, y, cell, cell, glyphSheet.memoryContext, 3, 5);
                    XCopyArea(Display(), sheet, expected, x11::CopyGC(), 3, 5, cell, cell, x, y);
                } else {  // not a whole cell, across cells that may wait for their fill
                    const int at = x + cell / 2, size = cell + 3;
                    platform::CopyBlock(context, at, y, size, size, glyphSheet.memoryContext, cell,
                                        cell);
                    XCopyArea(Display(), sheet, expected, x11::CopyGC(), cell, cell, size, size, at,
                              y);
                }
            }
            platform::ReleaseWindowContext(handle, context);
            ASSERT_EQ(Grab(window, 0, 0, columns * cell, rows * cell),
                      Grab(expected, 0, 0, columns * cell, rows * cell))
                << "frame " << frame;
        }
        XFreePixmap(Display(), expected);
        platform::DestroySaverWindow(handle);
        XDestroyWindow(Display(), window);
        window = 0;
        XSync(Display(), False);
        EXPECT_EQ(x11::TakeLastError(), 0);
    }
}

// A host's window starts black whatever it showed, and a cell that is black already costs no
// request; nor does a block that the cell shows already.
TEST_F(X11BackendTest, BlackCellsAndUnchangedBlocksSendNothing) {
    window = XCreateSimpleWindow(Display(), x11::X().root, 0, 0, 140, 140, 0, 0,
                                 WhitePixel(Display(), x11::X().screen));
    XMapRaised(Display(), window);
    XSync(Display(), False);
    ASSERT_TRUE(x11::AttachSaverWindow(static_cast<std::uint32_t>(window)));
    const auto handle = static_cast<platform::Window>(window);
    OpenGlyphSheet(static_cast<platform::Module>(1), handle);
    EXPECT_EQ(Grab(window, 0, 0, 140, 140), std::vector<Rgb>(140 * 140, Rgb{0, 0, 0}));

    const auto requestsOf = [&](auto draw) {
        XSync(Display(), False);
        const unsigned long before = XNextRequest(Display());
        const platform::DrawContext context = platform::AcquireWindowContext(handle);
        draw(context);
        platform::ReleaseWindowContext(handle, context);
        return XNextRequest(Display()) - before;
    };
    const platform::Rect cell{14, 28, 28, 42};
    const auto blank = [&](platform::DrawContext context) { platform::BlankCell(context, cell); };
    const auto glyph = [&](platform::DrawContext context) {
        platform::CopyBlock(context, 14, 28, 14, 14, glyphSheet.memoryContext, 28, 14);
    };
    EXPECT_EQ(requestsOf(blank), 0u);
    EXPECT_GT(requestsOf(glyph), 0u);
    EXPECT_EQ(requestsOf(glyph), 0u);
    EXPECT_EQ(requestsOf(blank), 1u);
    EXPECT_EQ(requestsOf(blank), 0u);
    EXPECT_EQ(Grab(window, 14, 28, 14, 14), std::vector<Rgb>(14 * 14, Rgb{0, 0, 0}));
    platform::DestroySaverWindow(handle);
}

// The text canvas with a real face: "HELLO WORLD", bold, 12 points at 96 dots per inch, over a
// 72-column grid, pinned to the mask this face gives.
TEST_F(X11BackendTest, RealFaceGivesThePinnedMask) {
    std::strcpy(settings.FontName, "DejaVu Sans");
    settings.FontBold = 1;
    cellGrid.visibleColumns = 72;
    cellGrid.visibleRows = 54;
    CreateTextCanvas();
    messageCanvas.RasterizeMessage("HELLO WORLD", 12);
    ReleaseTextCanvas();

    std::ostringstream mask;
    int lastInk = 0;
    for (int r = 0; r < 256; ++r) {
        for (int c = 0; c < 256; ++c) {
            lastInk = messageCanvas.InkAt(c, r) ? r : lastInk;
        }
    }
    for (int r = 0; r <= lastInk; ++r) {
        for (int c = 0; c < 72; ++c) {
            mask << (messageCanvas.InkAt(c, r) ? '#' : '.');
        }
        mask << '\n';
    }
    const std::vector<std::uint8_t> fixture =
        ReadSourceFile("platform/x11/fixtures/hello_world_dejavu_bold_16px.txt");
    EXPECT_EQ(mask.str(), std::string(fixture.begin(), fixture.end())) << mask.str();
}

// Narrow text is UTF-8 here, each byte of no valid sequence a character of its own: cuts and the
// canvas read it alike.
TEST(NarrowText, CharacterLengthsFollowUtf8) {
    struct Case {
        const char* text;
        std::int32_t available;
        std::int32_t length;
    };
    const Case cases[] = {
        {"A", 1, 1},
        {"\xD0\x96", 2, 2},          // Cyrillic Zhe
        {"\xE4\xBD\xA0", 3, 3},      // a CJK ideograph
        {"\xF0\x9F\x98\x80", 4, 4},  // beyond the basic plane
        {"\xE4\xBD\xA0", 2, 1},      // cut off: its bytes stand alone
        {"\xE9t", 2, 1},             // Windows-1252 e-acute
        {"\xC0\x80", 2, 1},          // overlong
        {"\xED\xA0\x80", 3, 1},      // a surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::NarrowCharLength(c.text, c.available), c.length) << c.text;
    }
}

TEST_F(X11BackendTest, CanvasDecodesStrayBytesOneByOne) {
    std::strcpy(settings.FontName, "DejaVu Sans");
    cellGrid.visibleColumns = 72;
    cellGrid.visibleRows = 54;
    CreateTextCanvas();
    auto mask = [](const char* text) {
        messageCanvas.ClearGlyphMask();
        messageCanvas.RasterizeMessage(text, 16);
        std::string cells;
        for (int r = 0; r < 54; ++r) {
            for (int c = 0; c < 72; ++c) {
                cells += messageCanvas.InkAt(c, r) ? '#' : '.';
            }
        }
        return cells;
    };
    // A Cyrillic letter stays one letter beside a stray Windows-1252 byte.
    const std::string mixed = mask("\xD0\x96\xE9");
    EXPECT_EQ(mixed, mask("\xD0\x96\xC3\xA9"));
    EXPECT_NE(mixed, mask("\xC3\x90\xE2\x80\x93\xC3\xA9"));  // not as three 1252 letters
    ReleaseTextCanvas();
}

}  // namespace
