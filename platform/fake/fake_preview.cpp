// Fake preview service: one surface at a time, its pixel writes and the copies made of it.
#include <string>

#include "platform/fake/fake.h"
#include "platform/preview.h"

namespace fake {

namespace {
// Models a single preview surface that always has the same context handle. Creating it starts an
// empty pixel map, SetSurfacePixel fills the map, and CopyPreviewSurface notes where the surface
// went and how big it was at that moment. Releasing it ends the surface but keeps the pixels, so
// SurfacePixel can still read them until the next successful creation.
PreviewState state;
}  // namespace

PreviewState& Preview() { return state; }

void ResetPreview() { state = PreviewState{}; }

platform::PackedColour SurfacePixel(platform::DrawContext context, std::int32_t x, std::int32_t y) {
    // Looked up with find, not operator[], so that asking about an untouched context or pixel adds
    // no entry to the maps.
    const auto surface = state.pixels.find(context);
    if (surface == state.pixels.end()) {
        return platform::kInvalidColour;
    }
    const auto found = surface->second.find({x, y});
    return found == surface->second.end() ? platform::kInvalidColour : found->second;
}

}  // namespace fake

namespace platform {

DrawContext CreatePreviewSurface(std::int32_t width, std::int32_t height) {
    fake::Record([&] {
        return "CreatePreviewSurface(" + std::to_string(width) + "," + std::to_string(height) + ")";
    });
    fake::PreviewState& preview = fake::Preview();
    // Counted before the scripted refusal, so creates holds attempts; a refused one leaves an
    // earlier surface and its pixels in place.
    ++preview.creates;
    if (!preview.surfaceCreates) {
        return DrawContext{};
    }
    preview.surfaceExists = true;
    preview.surfaceSize = {width, height};
    // The new surface reuses the context handle, so without this the old surface's pixels would
    // read as its own.
    preview.pixels.erase(fake::kPreviewSurfaceContext);
    return fake::kPreviewSurfaceContext;
}

void ReleasePreviewSurface() {
    fake::Record("ReleasePreviewSurface()");
    fake::PreviewState& preview = fake::Preview();
    // A release with no surface is recorded as a call but not counted, so releases never exceeds
    // the surfaces made.
    if (preview.surfaceExists) {
        ++preview.releases;
        preview.surfaceExists = false;
    }
}

DrawContext PreviewSurfaceContext() {
    return fake::Preview().surfaceExists ? fake::kPreviewSurfaceContext : DrawContext{};
}

void SetSurfacePixel(DrawContext surface, std::int32_t x, std::int32_t y, PackedColour colour) {
    fake::PreviewState& preview = fake::Preview();
    ++preview.pixelWrites;
    if (fake::Recording()) {
        preview.pixels[surface][{x, y}] = colour;
    }
}

void CopyPreviewSurface(DrawContext dest, std::int32_t x, std::int32_t y, std::int32_t columns,
                        std::int32_t rows, PackedColour ink) {
    fake::Record(
        [&] { return "CopyPreviewSurface(" + std::to_string(x) + "," + std::to_string(y) + ")"; });
    fake::PreviewState& preview = fake::Preview();
    // Without a surface the call is recorded but copies gains nothing.
    if (preview.surfaceExists) {
        preview.copies.push_back({dest, x, y, preview.surfaceSize.width, preview.surfaceSize.height,
                                  columns, rows, ink});
    }
}

}  // namespace platform
