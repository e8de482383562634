// The glyph sheet loaded from this executable's own bitmap resource 104 by the Windows backend:
// what the resource compiler stored, the palette, and exact colours after block copies.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "platform/frame.h"
#include "platform/sheet.h"
#include "platform/win32/win32_handles.h"
#include "render/glyph_sheet.h"

namespace {

// Compares three views of the glyph sheet: the raw resource bytes in this executable, the palette
// and bitmap that loading makes from them, and the pixels that block copies deliver. The raw bytes
// are the reference, and the fixture looks them up afresh for each test. Loading leaves its bitmap
// in the global glyphSheet, which the fixture resets before and after each test, while the palette
// it returns is deleted by the test that asked for it. The last test runs the full open and close
// on a window and checks that the handles are gone.
platform::Module Self() { return win32::From<platform::Module>(GetModuleHandleA(nullptr)); }

// Reads a little-endian number at any alignment: 6C 01 00 00 gives 364. The top byte is widened to
// unsigned before the shift, since 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t U32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

class Win32SheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlyphSheet();
        screen = GetDC(nullptr);
        resource = platform::FindBitmapResource(Self(), GlyphSheetId);
    }
    void TearDown() override {
        // A test that only loads the sheet leaves its bitmap here. It must be deleted before the
        // reset, which drops the handle.
        if (!platform::IsNone(glyphSheet.bitmap)) {
            DeleteObject(win32::To<HBITMAP>(glyphSheet.bitmap));
        }
        ResetGlyphSheet();
        ReleaseDC(nullptr, screen);
    }
    // Colour of the top-down sheet pixel (x, y) as the resource's table gives it.
    COLORREF Expected(std::int32_t x, std::int32_t y) const {
        // The pixels follow the 40-byte header and 256 table entries of 4 bytes, at 1064. Rows are
        // stored bottom-up, so the top row, y = 0, is stored row 69 and starts at 1064 + 69 * 364
        // = 26180. A row of 364 bytes is a multiple of 4 and needs no padding.
        const std::uint8_t index = resource.data[1064 + (69 - y) * 364 + x];
        const std::uint8_t* quad = resource.data + 40 + 4 * index;
        // Table entries are stored as blue, green, red.
        return RGB(quad[2], quad[1], quad[0]);
    }
    HDC screen = nullptr;
    platform::ResourceBytes resource{};
};

TEST_F(Win32SheetTest, ResourceIsThePackedSheetWithoutFileHeader) {
    ASSERT_NE(resource.data, nullptr);
    EXPECT_EQ(resource.size, 26546u);
    // The data starts with the size of a BITMAPINFOHEADER, so no file header stands before it.
    EXPECT_EQ(U32(resource.data), 40u);
    EXPECT_EQ(U32(resource.data + 4), 364u);
    // A positive height means the rows are stored bottom-up, which Expected relies on.
    EXPECT_EQ(U32(resource.data + 8), 70u);
    EXPECT_EQ(U32(resource.data + 20), 26546u);
    // Zero colours used stands for the full table, 256 entries at 8 bits a pixel.
    EXPECT_EQ(U32(resource.data + 32), 0u);
}

TEST_F(Win32SheetTest, LoadGivesThePaletteOfTheColourTableAndASheetBitmap) {
    const platform::Palette palette =
        LoadGlyphSheet(Self(), win32::FromContext(screen), GlyphSheetId);
    ASSERT_FALSE(platform::IsNone(palette));
    PALETTEENTRY entries[257];
    // One entry more than expected is asked for, so a palette that is too large would return 257.
    EXPECT_EQ(GetPaletteEntries(win32::To<HPALETTE>(palette), 0, 257, entries), 256u);
    for (std::int32_t k = 0; k < 256; ++k) {
        const std::uint8_t* quad = resource.data + 40 + 4 * k;
        EXPECT_EQ(RGB(entries[k].peRed, entries[k].peGreen, entries[k].peBlue),
                  RGB(quad[2], quad[1], quad[0]))
            << k;
        EXPECT_EQ(entries[k].peFlags, 0) << k;
    }
    ASSERT_FALSE(platform::IsNone(glyphSheet.bitmap));
    BITMAP info{};
    ASSERT_NE(GetObjectA(win32::To<HBITMAP>(glyphSheet.bitmap), sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 364);
    EXPECT_EQ(info.bmHeight, 70);
    // A palette should not be deleted while a context holds it, so the stock palette is selected
    // first.
    SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(win32::To<HPALETTE>(palette));
}

TEST_F(Win32SheetTest, MissingResourceGivesNoPaletteAndNoBitmap) {
    EXPECT_TRUE(platform::IsNone(LoadGlyphSheet(Self(), win32::FromContext(screen), 9999)));
    EXPECT_TRUE(platform::IsNone(glyphSheet.bitmap));
    EXPECT_EQ(platform::FindBitmapResource(Self(), 9999).data, nullptr);
}

// Every glyph block of every band, copied as the renderer copies it into a 24-bit bitmap, shows
// exactly the colours of the sheet's table.
TEST_F(Win32SheetTest, BlockCopiesGiveTheSheetsExactColours) {
    const platform::Palette palette =
        LoadGlyphSheet(Self(), win32::FromContext(screen), GlyphSheetId);
    ASSERT_FALSE(platform::IsNone(glyphSheet.bitmap));
    HDC sheet = CreateCompatibleDC(screen);
    HGDIOBJ sheetHeld = SelectObject(sheet, win32::To<HBITMAP>(glyphSheet.bitmap));

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 364;
    info.bmiHeader.biHeight = -70;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    // A 24-bit section holds exact colours whatever the display's format, and its pixels can be
    // read straight from memory.
    HBITMAP copyBitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(copyBitmap, nullptr);
    HDC copy = CreateCompatibleDC(screen);
    HGDIOBJ copyHeld = SelectObject(copy, copyBitmap);
    for (std::int32_t band = 0; band < 5; ++band) {
        // 26 blocks of 14 across and 5 bands of 14 down cover the full 364 by 70 sheet, so the
        // comparison below has no gaps.
        for (std::int32_t g = 0; g < 26; ++g) {
            platform::CopyBlock(win32::FromContext(copy), 14 * g, 14 * band, 14, 14,
                                win32::FromContext(sheet), 14 * g, 14 * band);
        }
    }
    // GDI may hold drawing calls back in a batch; they must be finished before the section's
    // memory is read directly.
    GdiFlush();
    const auto* rows = static_cast<const std::uint8_t*>(bits);
    std::int32_t wrong = 0;
    for (std::int32_t y = 0; y < 70; ++y) {
        for (std::int32_t x = 0; x < 364; ++x) {
            const std::uint8_t* p = rows + y * 364 * 3 + x * 3;  // 1092 bytes: no row padding
            wrong += RGB(p[2], p[1], p[0]) != Expected(x, y);
        }
    }
    EXPECT_EQ(wrong, 0);

    // The old bitmaps go back into the contexts first, because a bitmap still selected cannot be
    // deleted.
    SelectObject(copy, copyHeld);
    DeleteDC(copy);
    DeleteObject(copyBitmap);
    SelectObject(sheet, sheetHeld);
    DeleteDC(sheet);
    SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(win32::To<HPALETTE>(palette));
}

TEST_F(Win32SheetTest, OpenAndCloseOnARealWindow) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "GlyphrainSheetTest";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "GlyphrainSheetTest", "", WS_POPUP, 0, 0, 28, 28, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);

    OpenGlyphSheet(Self(), win32::FromWindow(window));
    ASSERT_FALSE(platform::IsNone(glyphSheet.memoryContext));
    ASSERT_FALSE(platform::IsNone(glyphSheet.bitmap));
    ASSERT_FALSE(platform::IsNone(glyphSheet.palette));
    ASSERT_FALSE(platform::IsNone(glyphSheet.previousBitmap));
    // The handles are copied now because they are needed after the close, which clears
    // glyphSheet's memory context.
    HDC memory = win32::ToContext(glyphSheet.memoryContext);
    HGDIOBJ bitmap = win32::To<HGDIOBJ>(glyphSheet.bitmap);
    HGDIOBJ palette = win32::To<HGDIOBJ>(glyphSheet.palette);
    EXPECT_EQ(GetCurrentObject(memory, OBJ_BITMAP), bitmap);

    CloseGlyphSheet();
    // GetObjectType returns 0 for a handle that no longer names a GDI object, which shows that the
    // close really freed it.
    EXPECT_EQ(GetObjectType(bitmap), 0u) << "bitmap deleted";
    EXPECT_EQ(GetObjectType(palette), 0u) << "palette deleted";
    EXPECT_EQ(GetObjectType(memory), 0u) << "memory context deleted";
    EXPECT_TRUE(platform::IsNone(glyphSheet.memoryContext));
    DestroyWindow(window);
}

}  // namespace
