// The icon, drawn from the glyph sheet's strokes.
#pragma once

#include <cstdint>
#include <vector>

// The icon at size x size pixels, 0xAARRGGBB, top row first.
std::vector<std::uint32_t> DrawIconPixels(std::int32_t size);
