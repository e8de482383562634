// The icon: glyphs of the sheet's strokes on a black tile with rounded corners.
#include "tools/glyph_art.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "render/glyph_strokes.h"

using glyphart::Picture;

// Places glyphs for the requested size, draws and glows each one on its own picture, and merges
// the coloured results into three shared channel pictures. A last pass packs those channels with
// an alpha computed from the rounded tile shape. Placement must be complete before drawing,
// because both layouts feed the same loop through one list and one scale.
std::vector<std::uint32_t> DrawIconPixels(std::int32_t size) {
    // Small icons show one highlighted glyph; larger ones three columns of falling rain whose
    // lowest glyphs are the brightest.
    struct Placed {
        std::int32_t glyph, band;
        double x, y;  // cell origin in icon pixels
    };
    std::vector<Placed> placed;
    double scale;
    if (size < 32) {
        scale = size / 14.0;
        placed.push_back({7, 4, 0, 0});
    } else {
        // Three 14-unit cells span the width: at size 48 the scale is about 1.14 and a cell is 16
        // pixels.
        scale = size / 42.0;
        const double cell = 14 * scale;
        const std::int32_t columnGlyphs[3][4] = {{3, 17, 12, 20}, {10, 24, 7, 13}, {15, 1, 21, 8}};
        const double drop[3] = {-0.55, 0.15, -0.95};
        for (std::int32_t c = 0; c < 3; ++c) {
            for (std::int32_t r = 0; r < 4; ++r) {
                const double y = (r + drop[c]) * cell;
                // The column with the positive drop has its fourth glyph at 3.15 cells, below the
                // three-cell icon, so its third counts as lowest.
                const std::int32_t lowest = drop[c] > 0 ? 2 : 3;
                const std::int32_t band = r == lowest ? 4 : std::max(0, 3 - (lowest - r));
                // Keeps glyphs cut by the top or bottom edge and drops those wholly outside.
                if (y > -cell && y < size) {
                    placed.push_back({columnGlyphs[c][r], band, c * cell, y});
                }
            }
        }
    }
    // Pictures are large: kept off the stack.
    auto red = std::make_unique<Picture>(Picture{size, size});
    auto green = std::make_unique<Picture>(Picture{size, size});
    auto blue = std::make_unique<Picture>(Picture{size, size});
    for (const Placed& p : placed) {
        Picture core{size, size};
        glyphart::DrawGlyph(core, p.glyph, scale, p.x, p.y, 0.72 * std::max(1.0, scale * 0.8));
        Picture lit = glyphart::Glow(core);
        for (std::size_t i = 0; i < static_cast<std::size_t>(size * size); ++i) {
            const glyphart::Colour c = glyphart::Ramp(p.band, lit.v[i]);
            // Taking the maximum per channel lets neighbouring glows overlap without summing past
            // the ramp's range, and makes the drawing order irrelevant.
            red->v[i] = std::max(red->v[i], static_cast<double>(c.red));
            green->v[i] = std::max(green->v[i], static_cast<double>(c.green));
            blue->v[i] = std::max(blue->v[i], static_cast<double>(c.blue));
        }
    }
    // A black tile with rounded corners; outside the corners the icon is transparent.
    const double radius = size / 6.0;
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(size * size), 0);
    for (std::int32_t y = 0; y < size; ++y) {
        for (std::int32_t x = 0; x < size; ++x) {
            std::int32_t inside = 0;
            for (std::int32_t s = 0; s < 16; ++s) {
                const double px = x + (s % 4 + 0.5) / 4, py = y + (s / 4 + 0.5) / 4;
                // Clamping gives the nearest point of the tile inset by the radius, so only
                // samples in the corner squares can fail the distance test.
                const double cx = std::clamp(px, radius, size - radius);
                const double cy = std::clamp(py, radius, size - radius);
                const double dx = px - cx, dy = py - cy;
                inside += dx * dx + dy * dy <= radius * radius ? 1 : 0;
            }
            const std::size_t i = static_cast<std::size_t>(y * size + x);
            // Adding 8 rounds to nearest: 8 of 16 samples inside give 128, and all 16 give 255.
            const auto alpha = static_cast<std::uint32_t>((inside * 255 + 8) / 16);
            argb[i] = alpha << 24 | static_cast<std::uint32_t>(red->v[i]) << 16 |
                      static_cast<std::uint32_t>(green->v[i]) << 8 |
                      static_cast<std::uint32_t>(blue->v[i]);
        }
    }
    return argb;
}
