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

// Copies the whole surface to (x, y) of dest (a plain source copy): its white pixels take dest's
// background colour and its black pixels dest's text colour. Nothing without a surface.
void CopyPreviewSurface(DrawContext dest, std::int32_t x, std::int32_t y);

}  // namespace platform
