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

void CopyPreviewSurface(DrawContext dest, std::int32_t x, std::int32_t y) {
    if (surface.memoryContext == nullptr) {
        return;
    }
    BitBlt(win32::ToContext(dest), x, y, surface.width, surface.height, surface.memoryContext, 0, 0,
           SRCCOPY);
}

}  // namespace platform
