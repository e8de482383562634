// Scripted state of the fake frame service: every blank and block copy, in order, and what each
// drawn cell of a context shows now.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/handles.h"

namespace fake {

struct Blit {
    platform::DrawContext dest;
    std::int32_t dx, dy, width, height;
    platform::DrawContext source;
    std::int32_t sx, sy;
};

// What a 14 x 14 screen cell shows after the last call that drew at its origin.
struct CellPicture {
    bool blank = true;            // painted black
    std::int32_t sx = 0, sy = 0;  // otherwise the sheet block copied into it
};

struct FrameState {
    std::vector<Blit> blits;             // every CopyBlock, in order (when recording)
    std::vector<platform::Rect> blanks;  // every BlankCell, in order (when recording)
    std::int32_t backgroundBlackCalls = 0;
    std::int64_t drawCalls = 0;  // blanks and copies, counted even when not recording
    // The picture of each drawn cell of the window context, keyed by its (x, y) origin.
    std::map<std::pair<std::int32_t, std::int32_t>, CellPicture> screen;
};

FrameState& Frame();

}  // namespace fake
