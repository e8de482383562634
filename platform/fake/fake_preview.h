// Scripted state of the fake preview service: the surface, its pixels and the copies made of it.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/handles.h"

namespace fake {

struct SurfaceCopy {
    platform::DrawContext dest;
    std::int32_t x, y, width, height;  // where it went, the whole surface's size
    std::int32_t columns, rows;        // the part of the surface stretched over it
    platform::PackedColour ink;
};

struct PreviewState {
    bool surfaceExists = false;
    bool surfaceCreates = true;  // CreatePreviewSurface succeeds
    platform::Size surfaceSize{0, 0};
    std::int32_t creates = 0;
    std::int32_t releases = 0;
    std::int64_t pixelWrites = 0;  // counted even when not recording
    // The last colour written to each pixel, per context, as written (when recording).
    std::map<platform::DrawContext,
             std::map<std::pair<std::int32_t, std::int32_t>, platform::PackedColour>>
        pixels;
    std::vector<SurfaceCopy> copies;  // every CopyPreviewSurface, in order
};

PreviewState& Preview();

// The context the fake's preview surface gives.
constexpr platform::DrawContext kPreviewSurfaceContext = static_cast<platform::DrawContext>(0x300);

// The colour last written to (x, y) of the context, or kInvalidColour when never written.
platform::PackedColour SurfacePixel(platform::DrawContext context, std::int32_t x, std::int32_t y);

}  // namespace fake
