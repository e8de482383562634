// Windows backend of platform/text_canvas.h: the screen context, the canvas bitmap, the message
// font, white fill, word-wrapped text and reading the drawn pixels back. On the NT family the
// face name and the text go to the wide calls, so that a text in any script is drawn.
#include <windows.h>

#include <cstdint>

#include "message/text_canvas.h"
#include "platform/text_canvas.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_wide.h"

namespace platform {

DrawContext AcquireScreenContext() { return win32::FromContext(GetDC(nullptr)); }

void ReleaseScreenContext(DrawContext screen) { ReleaseDC(nullptr, win32::ToContext(screen)); }

std::int32_t VerticalDotsPerInch(DrawContext context) {
    return GetDeviceCaps(win32::ToContext(context), LOGPIXELSY);
}

Bitmap CreateCompatibleCanvas(DrawContext context, std::int32_t width, std::int32_t height) {
    return win32::From<Bitmap>(CreateCompatibleBitmap(win32::ToContext(context), width, height));
}

Font CreateMessageFont(std::int32_t height, std::int32_t weight, const char* faceName) {
    if (const win32::WideCalls* wide = win32::Wide()) {
        const win32::WideText face(faceName);
        return win32::From<Font>(wide->createFont(
            height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
            CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, face.Made() ? face.Units() : L""));
    }
    return win32::From<Font>(CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                         ANTIALIASED_QUALITY, 0, faceName));
}

Font SelectFont(DrawContext context, Font font) {
    return win32::From<Font>(SelectObject(win32::ToContext(context), win32::To<HFONT>(font)));
}

void DeleteFont(Font font) { DeleteObject(win32::To<HFONT>(font)); }

void FillWhite(DrawContext context, Rect area) {
    RECT r;
    SetRect(&r, area.left, area.top, area.right, area.bottom);
    FillRect(win32::ToContext(context), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

std::int32_t DrawWrappedText(DrawContext context, const char* text, std::int32_t length,
                             Rect area) {
    RECT r;
    SetRect(&r, area.left, area.top, area.right, area.bottom);
    // DT_VCENTER has no effect on wrapped text: the lines start at the top.
    if (const win32::WideCalls* wide = win32::Wide()) {
        const win32::WideText units(text, static_cast<std::size_t>(length < 0 ? 0 : length));
        if (!units.Made()) {
            return 0;
        }
        return wide->drawText(win32::ToContext(context), units.Units(),
                              static_cast<int>(units.Length()), &r,
                              DT_WORDBREAK | DT_CENTER | DT_VCENTER);
    }
    return DrawTextA(win32::ToContext(context), text, length, &r,
                     DT_WORDBREAK | DT_CENTER | DT_VCENTER);
}

PackedColour ReadPixel(DrawContext context, std::int32_t x, std::int32_t y) {
    return GetPixel(win32::ToContext(context), x, y);
}

bool ReadCanvasRows(DrawContext context, Bitmap canvas, std::int32_t rows, PackedColour* out) {
    HDC dc = win32::ToContext(context);
    HBITMAP bitmap = win32::To<HBITMAP>(canvas);
    BITMAP shape{};
    // Only a 32-bit canvas converts without loss; other formats are read pixel by pixel, so
    // both paths give exactly the values GetPixel gives.
    if (GetObjectA(bitmap, sizeof shape, &shape) != sizeof shape || shape.bmBitsPixel != 32 ||
        shape.bmWidth != kTextCanvasWidth || shape.bmHeight != kTextCanvasHeight || rows < 0 ||
        rows > shape.bmHeight) {
        return false;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shape.bmWidth;
    info.bmiHeader.biHeight = -shape.bmHeight;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The bitmap must not be selected into a context while GetDIBits reads it.
    HBITMAP standIn = CreateBitmap(1, 1, 1, 1, nullptr);
    HGDIOBJ held = SelectObject(dc, standIn);
    // The whole bitmap lands in out as 0x00RRGGBB, top row first; the rows asked for are then
    // turned into 0x00BBGGRR in place.
    const int lines =
        GetDIBits(dc, bitmap, 0, static_cast<UINT>(shape.bmHeight), out, &info, DIB_RGB_COLORS);
    SelectObject(dc, held);
    DeleteObject(standIn);
    if (lines != shape.bmHeight) {
        return false;
    }
    for (std::int32_t i = 0; i < rows * kTextCanvasWidth; ++i) {
        const DWORD v = out[i];
        out[i] = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    return true;
}

}  // namespace platform
