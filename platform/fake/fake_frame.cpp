// Fake frame service: records blanks and block copies and keeps the picture of each drawn cell.
#include "platform/fake/fake.h"
#include "platform/frame.h"

namespace fake {

namespace {
// Stands in for drawing by counting blanks and block copies in one shared FrameState. While
// recording is on, it also logs them in order and keeps the latest picture of each cell drawn in
// the window context; other contexts are logged only.
FrameState state;
}  // namespace

FrameState& Frame() { return state; }

void ResetFrame() { state = FrameState{}; }

}  // namespace fake

namespace platform {

void SetBackgroundBlack(DrawContext) { ++fake::Frame().backgroundBlackCalls; }

void BlankCell(DrawContext context, Rect cell) {
    fake::FrameState& frame = fake::Frame();
    ++frame.drawCalls;
    if (fake::Recording()) {
        frame.blanks.push_back(cell);
        if (context == fake::kWindowContext) {
            frame.screen[{cell.left, cell.top}] = fake::CellPicture{};
        }
    }
}

void CopyBlock(DrawContext dest, std::int32_t dx, std::int32_t dy, std::int32_t width,
               std::int32_t height, DrawContext source, std::int32_t sx, std::int32_t sy) {
    fake::FrameState& frame = fake::Frame();
    ++frame.drawCalls;
    if (fake::Recording()) {
        frame.blits.push_back(fake::Blit{dest, dx, dy, width, height, source, sx, sy});
        if (dest == fake::kWindowContext) {
            // Keyed by the destination origin alone, so a later draw at the same origin replaces
            // the picture, and the size of the copy plays no part.
            frame.screen[{dx, dy}] = fake::CellPicture{false, sx, sy};
        }
    }
}

}  // namespace platform
