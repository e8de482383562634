// The glyph sheet's artwork: 26 shapes drawn from stroke definitions, in five brightness bands,
// at any cell size. At 14 pixels a cell it is bitmap 104 byte for byte; the saver draws it at
// the cell size its screen needs, and the resource tool draws the icon from the same strokes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace glyphart {

constexpr std::int32_t kGlyphs = 26;
constexpr std::int32_t kBands = 5;
constexpr std::int32_t kBaseCell = 14;  // the cell the strokes are laid out on

struct Colour {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    bool operator==(const Colour&) const = default;
};

// The largest cell or picture drawn, in pixels a side.
constexpr std::int32_t kMostPixels = 4 * kBaseCell;

struct Sheet {
    std::int32_t width = 0;                  // kGlyphs cells; 0 when memory ran out
    std::int32_t height = 0;                 // kBands cells
    std::array<Colour, 256> colours = {};    // colour 0 is black
    std::unique_ptr<std::uint8_t[]> pixels;  // height rows of width indices, top row first
};

// The sheet with cells of cell x cell pixels (1 to kMostPixels).
Sheet DrawSheet(std::int32_t cell);

struct PackedSheet {
    std::unique_ptr<std::uint8_t[]> bytes;  // none when there is no sheet or memory ran out
    std::size_t size = 0;
};

// The sheet as a packed bitmap resource holds it (header, colour table, rows bottom first, each
// padded to 4 bytes, and two bytes more); at kBaseCell these are bitmap 104's bytes.
PackedSheet PackSheet(const Sheet& sheet);

// A float picture of up to kMostPixels a side, row by row, all 0 to begin with.
struct Picture {
    std::int32_t width, height;
    double v[kMostPixels * kMostPixels] = {};
    double& At(std::int32_t x, std::int32_t y) {
        return v[static_cast<std::size_t>(y * width + x)];
    }
};

// Coverage of glyph's strokes drawn with the given scale (picture pixels per cell pixel),
// cell origin (ox, oy) and half stroke width in cell pixels, into picture (the larger wins).
void DrawGlyph(Picture& picture, std::int32_t glyph, double scale, double ox, double oy,
               double halfWidth);

// Crisp core plus soft glow, scaled so the brightest pixel is exactly 1.
Picture Glow(Picture& core);

// The colour of a band (0..kBands-1) at intensity t (0..1).
Colour Ramp(std::int32_t band, double t);

}  // namespace glyphart
