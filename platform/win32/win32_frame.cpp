// Windows backend of platform/frame.h: the background colour, opaque blanking and block copies
// of a frame of rain, and the saver window's memory bitmap (win32_back_buffer.h) they draw on.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/frame.h"
#include "platform/win32/win32_back_buffer.h"
#include "platform/win32/win32_handles.h"

namespace {

// A 32-bit top-down section the size of the window: pixel (x, y) is pixels[y * width + x].
struct BackBuffer {
    HWND window = nullptr;
    HDC context = nullptr;  // null: frames are drawn straight on the window
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    RECT changed{0, 0, 0, 0};  // what this frame drew, empty when nothing
};

// The pixels of the bitmap selected into a source context, as the same 32-bit pixels: what a
// copy from it onto the section gives.
struct SourcePixels {
    HDC context = nullptr;
    HBITMAP bitmap = nullptr;
    bool checked = false;  // checked against the context this frame
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

BackBuffer back;
SourcePixels source;

// A 32-bit top-down section of width x height pixels, zeroed (black); null when none.
HBITMAP MakeSection(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    *bits = nullptr;
    const HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
    if (section != nullptr && *bits == nullptr) {
        DeleteObject(section);
        return nullptr;
    }
    return section;
}

void ForgetSource() {
    delete[] source.pixels;
    source = SourcePixels{};
}

// Copies the whole of the context's bitmap, as a frame copies from it, onto a section of the
// same 32-bit pixels, and keeps them; false when that cannot be done (the calls draw then).
bool ReadSource(HDC context, int width, int height) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    auto* pixels = new (std::nothrow) std::uint32_t[count];
    void* bits = nullptr;
    const HBITMAP section = pixels != nullptr ? MakeSection(width, height, &bits) : nullptr;
    const HDC copy = section != nullptr ? CreateCompatibleDC(context) : nullptr;
    bool copied = false;
    if (copy != nullptr) {
        const HGDIOBJ previous = SelectObject(copy, section);
        copied = BitBlt(copy, 0, 0, width, height, context, 0, 0, SRCCOPY) != 0;
        GdiFlush();
        if (copied) {
            std::memcpy(pixels, bits, count * sizeof(std::uint32_t));
        }
        SelectObject(copy, previous);
        DeleteDC(copy);
    }
    if (section != nullptr) {
        DeleteObject(section);
    }
    if (!copied) {
        delete[] pixels;
        return false;
    }
    source.pixels = pixels;
    source.width = width;
    source.height = height;
    return true;
}

// The source's pixels, read once per bitmap; null when they cannot be read.
const SourcePixels* PixelsOf(HDC context) {
    if (source.context == context && source.checked) {
        return source.pixels != nullptr ? &source : nullptr;
    }
    // The bitmap a context holds can change between frames, or a new context take an old one's
    // handle: checked with each frame's first copy.
    const auto bitmap = static_cast<HBITMAP>(GetCurrentObject(context, OBJ_BITMAP));
    BITMAP shape{};
    const bool known = bitmap != nullptr &&
                       GetObjectA(bitmap, sizeof shape, &shape) == sizeof shape &&
                       shape.bmWidth > 0 && shape.bmHeight > 0;
    if (known && source.context == context && source.bitmap == bitmap &&
        source.width == shape.bmWidth && source.height == shape.bmHeight &&
        source.pixels != nullptr) {
        source.checked = true;
        return &source;
    }
    ForgetSource();
    source.context = context;
    source.bitmap = bitmap;
    source.checked = true;
    return known && ReadSource(context, shape.bmWidth, shape.bmHeight) ? &source : nullptr;
}

void Grow(int left, int top, int right, int bottom) {
    const RECT drawn{left, top, right, bottom};
    UnionRect(&back.changed, &back.changed, &drawn);
}

// True when the rectangle lies wholly inside limitWidth x limitHeight.
bool Inside(int x, int y, int width, int height, int limitWidth, int limitHeight) {
    return x >= 0 && y >= 0 && width > 0 && height > 0 && x <= limitWidth - width &&
           y <= limitHeight - height;
}

// The 32-bit pixel of a colour reference: blue in the low byte.
std::uint32_t PixelOf(COLORREF colour) {
    return (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

}  // namespace

namespace platform {

void SetBackgroundBlack(DrawContext context) {
    SetBkColor(win32::ToContext(context), RGB(0, 0, 0));
}

void BlankCell(DrawContext context, Rect cell) {
    const HDC dc = win32::ToContext(context);
    if (dc != nullptr && dc == back.context &&
        Inside(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, back.width,
               back.height)) {
        // What the opaque empty text gives: the rectangle in the background colour.
        const std::uint32_t pixel = PixelOf(GetBkColor(dc));
        for (int y = cell.top; y < cell.bottom; ++y) {
            std::uint32_t* row = back.pixels + static_cast<std::ptrdiff_t>(y) * back.width;
            for (int x = cell.left; x < cell.right; ++x) {
                row[x] = pixel;
            }
        }
        Grow(cell.left, cell.top, cell.right, cell.bottom);
        return;
    }
    RECT r;
    SetRect(&r, cell.left, cell.top, cell.right, cell.bottom);
    // An empty opaque text fills the rectangle with the background colour.
    ExtTextOutA(dc, cell.left, cell.top, ETO_OPAQUE, &r, "", 0, nullptr);
    if (dc != nullptr && dc == back.context) {
        GdiFlush();  // done before the section's pixels are written again
        Grow(r.left, r.top, r.right, r.bottom);
    }
}

void CopyBlock(DrawContext dest, std::int32_t dx, std::int32_t dy, std::int32_t width,
               std::int32_t height, DrawContext from, std::int32_t sx, std::int32_t sy) {
    const HDC to = win32::ToContext(dest);
    const HDC at = win32::ToContext(from);
    if (to != nullptr && to == back.context && at != nullptr &&
        Inside(dx, dy, width, height, back.width, back.height)) {
        const SourcePixels* block = PixelsOf(at);
        if (block != nullptr && Inside(sx, sy, width, height, block->width, block->height)) {
            for (int y = 0; y < height; ++y) {
                std::memcpy(back.pixels + static_cast<std::ptrdiff_t>(dy + y) * back.width + dx,
                            block->pixels + static_cast<std::ptrdiff_t>(sy + y) * block->width + sx,
                            static_cast<std::size_t>(width) * sizeof(std::uint32_t));
            }
            Grow(dx, dy, dx + width, dy + height);
            return;
        }
    }
    BitBlt(to, dx, dy, width, height, at, sx, sy, SRCCOPY);
    if (to != nullptr && to == back.context) {
        GdiFlush();  // done before the section's pixels are written again
        Grow(dx, dy, dx + width, dy + height);
    }
}

}  // namespace platform

namespace win32 {

void ReleaseBackBuffer() {
    if (back.context != nullptr) {
        SelectObject(back.context, back.previousBitmap);
        DeleteDC(back.context);
        DeleteObject(back.bitmap);
    }
    back = BackBuffer{};
    ForgetSource();
}

void ResizeBackBuffer(HWND window, int width, int height) {
    if (width <= 0 || height <= 0 ||
        (back.context != nullptr && width == back.width && height == back.height)) {
        return;  // a window of no size shows nothing: the old bitmap stays
    }
    const HDC windowContext = GetDC(window);
    const bool palette =
        windowContext != nullptr && (GetDeviceCaps(windowContext, RASTERCAPS) & RC_PALETTE) != 0;
    void* bits = nullptr;
    const HDC context =
        windowContext != nullptr && !palette ? CreateCompatibleDC(windowContext) : nullptr;
    const HBITMAP bitmap = context != nullptr ? MakeSection(width, height, &bits) : nullptr;
    if (windowContext != nullptr) {
        ReleaseDC(window, windowContext);
    }
    if (bitmap == nullptr) {
        if (context != nullptr) {
            DeleteDC(context);
        }
        ReleaseBackBuffer();
        return;
    }
    const HGDIOBJ previous = SelectObject(context, bitmap);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // A new section is black; what the old one showed is kept where both reach.
    const int keepWidth = back.width < width ? back.width : width;
    const int keepHeight = back.height < height ? back.height : height;
    for (int y = 0; back.pixels != nullptr && y < keepHeight; ++y) {
        std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * width,
                    back.pixels + static_cast<std::ptrdiff_t>(y) * back.width,
                    static_cast<std::size_t>(keepWidth) * sizeof(std::uint32_t));
    }
    ReleaseBackBuffer();
    back = BackBuffer{window, context, bitmap, previous, pixels, width, height, {0, 0, 0, 0}};
}

void ClearBackBuffer() {
    if (back.pixels != nullptr) {
        GdiFlush();  // drawing calls still queued would land after the clearing
        std::memset(back.pixels, 0,
                    static_cast<std::size_t>(back.width) * static_cast<std::size_t>(back.height) *
                        sizeof(std::uint32_t));
    }
    SetRectEmpty(&back.changed);
}

HDC BackBufferContext(HWND window) {
    if (back.context == nullptr || back.window != window) {
        return nullptr;
    }
    source.checked = false;
    return back.context;
}

bool PresentBackBuffer(HDC context) {
    if (context == nullptr || context != back.context) {
        return false;
    }
    if (!IsRectEmpty(&back.changed)) {
        const HDC windowContext = GetDC(back.window);
        if (windowContext != nullptr) {
            BitBlt(windowContext, back.changed.left, back.changed.top,
                   back.changed.right - back.changed.left, back.changed.bottom - back.changed.top,
                   back.context, back.changed.left, back.changed.top, SRCCOPY);
            GdiFlush();  // read before the next frame writes the pixels
            ReleaseDC(back.window, windowContext);
        }
        SetRectEmpty(&back.changed);
    }
    // The sheet's palette is selected again with each frame; left selected here, it could not
    // be deleted while the bitmap lives.
    SelectPalette(back.context, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    return true;
}

}  // namespace win32
