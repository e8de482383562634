// X11 backend of platform/frame.h: blanking and block copies of a frame of rain onto the window.
// Whole cells are not sent one request each: the window's record (x11_window.cpp) notes what
// each cell is to show and sends the frame as one fill request per block shown. A cell that
// shows already what it is asked to show is not sent again.
#include "platform/frame.h"
#include "platform/x11/x11_shared.h"

namespace platform {

// Blanking always fills with black, the only background colour the core sets.
void SetBackgroundBlack(DrawContext) {}

void BlankCell(DrawContext context, Rect cell) {
    ::Display* display = x11::X().display;
    const Drawable target = x11::DrawableOf(context);
    const int width = cell.right - cell.left;
    const int height = cell.bottom - cell.top;
    if (display == nullptr || target == 0 || width <= 0 || height <= 0) {
        return;
    }
    if (static_cast<std::uintptr_t>(context) == x11::kWindowContext &&
        x11::QueueCell(cell.left, cell.top, width, height, x11::SheetBlock{}) !=
            x11::CellDrawing::AtOnce) {
        return;
    }
    XFillRectangle(display, target, x11::BlackGC(), cell.left, cell.top,
                   static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void CopyBlock(DrawContext dest, std::int32_t dx, std::int32_t dy, std::int32_t width,
               std::int32_t height, DrawContext source, std::int32_t sx, std::int32_t sy) {
    ::Display* display = x11::X().display;
    const Drawable to = x11::DrawableOf(dest);
    const x11::BitmapObject* bitmap = x11::SelectedBitmap(source);  // null: the window
    const Drawable from = bitmap != nullptr ? bitmap->pixmap : x11::DrawableOf(source);
    if (display == nullptr || to == 0 || from == 0 || width <= 0 || height <= 0) {
        return;  // a context without a bitmap has nothing to copy, as on Windows
    }
    if (static_cast<std::uintptr_t>(dest) == x11::kWindowContext) {
        const x11::SheetBlock block{from, sx, sy, bitmap != nullptr ? bitmap->width : 0,
                                    bitmap != nullptr ? bitmap->height : 0};
        if (x11::QueueCell(dx, dy, width, height, block) != x11::CellDrawing::AtOnce) {
            return;
        }
    }
    XCopyArea(display, from, to, x11::CopyGC(), sx, sy, static_cast<unsigned>(width),
              static_cast<unsigned>(height), dx, dy);
}

}  // namespace platform
