// Services behind the glyph sheet: the packed bitmap resource, its palette, the device bitmap
// built from it and the memory context that holds it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/handles.h"

namespace platform {

struct ResourceBytes {
    const std::uint8_t* data;  // null when the resource does not exist
    std::size_t size;
};

struct PaletteColour {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t flags;
};

// The bytes of bitmap resource id in the module (a packed bitmap without file header).
ResourceBytes FindBitmapResource(Module module, std::int32_t id);

// Creates a logical palette (version 0x300) with these entries; none on failure.
Palette CreateColourPalette(const PaletteColour* entries, std::int32_t count);

// Selects the palette into the context as a foreground palette; returns the one it displaced.
Palette SelectForegroundPalette(DrawContext context, Palette palette);

// Maps the selected palette onto the system palette.
void RealizeContextPalette(DrawContext context);

// An uncompressed 1, 4 or 8-bit packed bitmap as the core has checked it: its header, colour
// table and every pixel row lie inside the resource.
struct PackedBitmap {
    const std::uint8_t* header;       // the 40-byte header, followed by the colour table
    const std::uint8_t* colourTable;  // colourCount entries of blue, green, red, reserved
    const std::uint8_t* pixels;       // the first stored row
    std::int32_t width;               // pixels, above 0
    std::int32_t rows;                // above 0
    bool bottomUp;                    // the first stored row is the bottom one
    std::int32_t bitsPerPixel;        // 1, 4 or 8
    std::int32_t colourCount;         // 1 to 256
    std::int32_t stride;              // bytes per stored row, a multiple of 4
};

// Creates a bitmap compatible with target, initialised from the packed bitmap's pixels (indices
// into its RGB colour table); none on failure.
Bitmap CreateDeviceBitmap(DrawContext target, const PackedBitmap& bitmap);

// Creates a memory context compatible with the given one (none: with the screen).
DrawContext CreateMemoryContext(DrawContext compatibleWith);

// Selects a bitmap into a memory context; returns what it displaced.
DrawObject SelectBitmap(DrawContext context, Bitmap bitmap);

// Selects a previously displaced object back.
void SelectObjectBack(DrawContext context, DrawObject previous);

void DeleteMemoryContext(DrawContext context);
void DeleteBitmap(Bitmap bitmap);
void DeletePalette(Palette palette);

}  // namespace platform
