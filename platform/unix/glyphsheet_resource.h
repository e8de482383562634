// The glyph sheet as bitmap resource 104 holds it: resources/glyphsheet.bmp without its 14-byte
// file header, embedded at build time (cmake/embed_resource.cmake).
#pragma once

#include <cstddef>
#include <cstdint>

namespace resources {

extern const std::uint8_t kGlyphSheet[];
extern const std::size_t kGlyphSheetSize;

}  // namespace resources
