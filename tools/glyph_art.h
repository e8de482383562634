// The glyph artwork: 26 shapes drawn from stroke definitions, in five brightness bands.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

constexpr std::int32_t kSheetWidth = 364;  // 26 glyphs x 14
constexpr std::int32_t kSheetHeight = 70;  // 5 bands x 14
constexpr std::int32_t kArtGlyphs = 26;
constexpr std::int32_t kArtBands = 5;
constexpr std::int32_t kArtCell = 14;

struct ArtColour {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

struct GlyphSheetArt {
    std::array<ArtColour, 256> colours;  // colour 0 is black
    std::vector<std::uint8_t> pixels;    // kSheetHeight rows of kSheetWidth indices, top row first
};

GlyphSheetArt DrawGlyphSheet();

// The icon at size x size pixels, 0xAARRGGBB, top row first.
std::vector<std::uint32_t> DrawIconPixels(std::int32_t size);
