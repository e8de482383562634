// Services behind the configuration dialog's one-pixel-per-cell preview picture.
#pragma once

#include <cstdint>

#include "platform/handles.h"

namespace platform {

// Sets one pixel of the surface to the colour, as near as its pixel format allows.
void SetSurfacePixel(DrawContext surface, std::int32_t x, std::int32_t y, PackedColour colour);

}  // namespace platform
