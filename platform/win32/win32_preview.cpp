// Windows backend of platform/preview.h: the single-bit PreviewSurface of the configuration
// dialog, its pixels and its copy into the preview frame.
#include <windows.h>

#include "platform/preview.h"
#include "platform/win32/win32_handles.h"

namespace {

struct PreviewSurface {
    HDC memoryContext = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    int width = 0;
    int height = 0;
};

PreviewSurface surface;

}  // namespace

namespace platform {

DrawContext CreatePreviewSurface(std::int32_t width, std::int32_t height) {
    surface.memoryContext = CreateCompatibleDC(nullptr);
    // A fresh memory context holds a 1 x 1 single-bit bitmap, so this one is black and white too.
    surface.bitmap = CreateCompatibleBitmap(surface.memoryContext, width, height);
    surface.previousBitmap = SelectObject(surface.memoryContext, surface.bitmap);
    surface.width = width;
    surface.height = height;
    return win32::FromContext(surface.memoryContext);
}

void ReleasePreviewSurface() {
    if (surface.memoryContext == nullptr) {
        return;
    }
    SelectObject(surface.memoryContext, surface.previousBitmap);
    DeleteObject(surface.bitmap);
    DeleteDC(surface.memoryContext);
    surface = PreviewSurface{};
}

DrawContext PreviewSurfaceContext() { return win32::FromContext(surface.memoryContext); }

void SetSurfacePixel(DrawContext context, std::int32_t x, std::int32_t y, PackedColour colour) {
    SetPixelV(win32::ToContext(context), x, y, static_cast<COLORREF>(colour));
}

void CopyPreviewSurface(DrawContext dest, std::int32_t x, std::int32_t y, std::int32_t columns,
                        std::int32_t rows, PackedColour ink) {
    if (surface.memoryContext == nullptr) {
        return;
    }
    // A single-bit source's white pixels take the destination's background colour and its
    // black ones the text colour.
    const HDC target = win32::ToContext(dest);
    const COLORREF background = SetBkColor(target, static_cast<COLORREF>(ink) & 0x00FFFFFF);
    const COLORREF text = SetTextColor(target, RGB(0, 0, 0));
    if (columns == surface.width && rows == surface.height) {
        BitBlt(target, x, y, surface.width, surface.height, surface.memoryContext, 0, 0, SRCCOPY);
    } else {
        // Each cell a block of pixels: a stretch to a larger size drops no pixel.
        StretchBlt(target, x, y, surface.width, surface.height, surface.memoryContext, 0, 0,
                   columns, rows, SRCCOPY);
    }
    SetTextColor(target, text);
    SetBkColor(target, background);
}

}  // namespace platform
