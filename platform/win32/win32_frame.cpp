// Windows backend of platform/frame.h: the background colour, opaque blanking and block copies
// of a frame of rain, on the window's memory bitmap (win32_back_buffer.h) or any other context.
#include <windows.h>

#include "platform/frame.h"
#include "platform/win32/win32_back_buffer.h"
#include "platform/win32/win32_handles.h"

namespace platform {

void SetBackgroundBlack(DrawContext context) {
    SetBkColor(win32::ToContext(context), RGB(0, 0, 0));
}

void BlankCell(DrawContext context, Rect cell) {
    RECT r;
    SetRect(&r, cell.left, cell.top, cell.right, cell.bottom);
    // An empty opaque text fills the rectangle with the background colour.
    ExtTextOutA(win32::ToContext(context), cell.left, cell.top, ETO_OPAQUE, &r, "", 0, nullptr);
    win32::NoteDrawn(win32::ToContext(context), r.left, r.top, r.right, r.bottom);
}

void CopyBlock(DrawContext dest, std::int32_t dx, std::int32_t dy, std::int32_t width,
               std::int32_t height, DrawContext source, std::int32_t sx, std::int32_t sy) {
    BitBlt(win32::ToContext(dest), dx, dy, width, height, win32::ToContext(source), sx, sy,
           SRCCOPY);
    win32::NoteDrawn(win32::ToContext(dest), dx, dy, dx + width, dy + height);
}

}  // namespace platform
