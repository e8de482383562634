// Services behind the configuration dialog's one-pixel-per-cell preview picture, the
// PreviewSurface: a single-bit off-screen picture that lives for the whole configuration mode.
#pragma once

#include <cstdint>

#include "platform/handles.h"

namespace platform {

// Creates the surface: a memory context compatible with the screen and a width x height bitmap
// made compatible with that fresh context itself, hence single-bit, selected into it. Returns
// the surface's context; none when it could not be made.
DrawContext CreatePreviewSurface(std::int32_t width, std::int32_t height);

// Puts the context's original bitmap back, then deletes the bitmap and the context. Does nothing
// when no surface exists.
void ReleasePreviewSurface();

// The surface's context while it exists; none otherwise.
DrawContext PreviewSurfaceContext();

// Sets one pixel of the surface to the colour, as near as its pixel format allows: on the
// single-bit surface light colours become white and dark ones black.
void SetSurfacePixel(DrawContext surface, std::int32_t x, std::int32_t y, PackedColour colour);

// Copies the surface's top-left columns x rows pixels to (x, y) of dest, stretched to the whole
// surface's size (each pixel a block of equal pixels, never smoothed): its white pixels in ink,
// its black pixels black. Nothing without a surface.
void CopyPreviewSurface(DrawContext dest, std::int32_t x, std::int32_t y, std::int32_t columns,
                        std::int32_t rows, PackedColour ink);

}  // namespace platform
