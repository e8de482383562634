// Drawing services a frame of rain needs on the window's context.
#pragma once

#include <cstdint>

#include "platform/handles.h"

namespace platform {

// Sets the context's background colour to black; blanking paints with it.
void SetBackgroundBlack(DrawContext context);

// Paints the rectangle with the context's background colour (an opaque empty text).
void BlankCell(DrawContext context, Rect cell);

// Replaces width x height pixels at (dx, dy) of dest with the block at (sx, sy) of source,
// exactly (a plain source copy).
void CopyBlock(DrawContext dest, std::int32_t dx, std::int32_t dy, std::int32_t width,
               std::int32_t height, DrawContext source, std::int32_t sx, std::int32_t sy);

}  // namespace platform
