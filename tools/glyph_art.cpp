// The glyph artwork. Each glyph is a few strokes (polylines and circular arcs) on the 14 x 14
// cell; strokes are rendered as supersampled anti-aliased lines, given a soft glow by a small
// binomial blur and quantized to 51 intensity levels, which map onto one colour ramp per band.
// Only IEEE-exact operations (and atan2 at arc sector edges, where the distance is continuous)
// are used, so every build writes the same bytes.
#include "tools/glyph_art.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr std::int32_t kLevels = 51;  // intensity levels per band; 1 + 5 x 51 = 256 colours

struct Point {
    double x, y;
};

// One stroke: a polyline when radius is 0, otherwise an arc of a circle round points[0] from
// angle from to angle to (degrees, 0 = right, 90 = down, increasing clockwise on screen).
struct Stroke {
    std::vector<Point> points;
    double radius = 0;
    double from = 0, to = 0;
};

using Glyph = std::vector<Stroke>;

Stroke Line(std::vector<Point> points) { return Stroke{std::move(points), 0, 0, 0}; }
Stroke Arc(double cx, double cy, double r, double from, double to) {
    return Stroke{{{cx, cy}}, r, from, to};
}

// Coordinates are pixel indices of the cell: integers fall on pixel centres, so straight
// strokes along the grid stay crisp. The shapes keep inside x 2..11, y 1..12.
const std::vector<Glyph>& Glyphs() {
    // clang-format off
    static const std::vector<Glyph> glyphs = {
        // Mirrored digits.
        {Arc(6.5, 4, 3, 135, 360), Line({{4.4, 6.1}, {10, 12}, {3, 12}})},               // 2
        {Arc(7, 3.75, 2.75, 90, 315), Arc(7, 9.25, 2.75, 45, 270)},                       // 3
        {Line({{5, 12}, {5, 1}, {10, 8}, {3, 8}})},                                       // 4
        {Line({{3, 1}, {10, 1}, {10, 5.5}}), Arc(7, 8.5, 3.25, 45, 315)},                 // 5
        {Arc(6.5, 9, 3, 0, 360), Line({{3.5, 1}, {9.3, 7.8}})},                           // 6
        {Line({{10, 1}, {3, 1}, {8, 12}})},                                               // 7
        {Arc(7, 4.25, 3, 0, 360), Line({{4, 4.5}, {4.3, 10}, {6.5, 12}})},                 // 9
        // Katakana-like signs.
        {Line({{2, 2}, {11, 2}, {8, 5.5}}), Line({{7, 4.5}, {6.8, 8}, {3.5, 12}})},       // a
        {Line({{10, 1}, {2, 7}}), Line({{7, 4.5}, {7, 12}})},                             // i
        {Line({{6.5, 1}, {6.5, 3}}), Line({{3, 6}, {3, 3}, {10, 3}, {10, 6}, {5, 12}})},  // u
        {Line({{3, 2}, {10, 2}}), Line({{6.5, 2}, {6.5, 11}}), Line({{2, 11}, {11, 11}})}, // e
        {Line({{2, 4}, {11, 4}}), Line({{8, 1}, {8, 12}, {6.5, 11}}), Line({{8, 4}, {2, 11}})},
        {Line({{3, 4}, {10, 4}, {9.5, 11}, {8, 12}}), Line({{6, 1}, {5, 8}, {2, 12}})},   // ka
        {Line({{2, 4}, {11, 4}}), Line({{2, 8}, {11, 8}}), Line({{6, 1}, {7, 12}})},      // ki
        {Line({{5, 1}, {2, 6}}), Line({{5, 3}, {10, 3}, {9, 7}, {4, 12}})},               // ku
        {Line({{3, 2}, {10, 2}, {10, 11}, {3, 11}})},                                     // ko
        {Line({{2, 4}, {11, 4}}), Line({{4, 1}, {4, 7}}), Line({{9, 1}, {9, 8}, {6, 12}})}, // sa
        {Line({{3, 2}, {5, 3}}), Line({{2, 5.5}, {4, 6.5}}), Line({{2, 12}, {7, 10}, {11, 4}})},
        {Line({{2, 5}, {11, 4}, {9, 7}}), Line({{5, 1}, {5, 10}, {6, 11}, {11, 11}})},    // se
        {Line({{2, 4}, {11, 4}}), Line({{7, 1}, {7, 7}, {4, 12}})},                       // na
        {Line({{5, 3}, {2, 11}}), Line({{8, 3}, {11, 11}})},                              // ha
        {Line({{2, 4}, {11, 4}}), Line({{6.5, 1}, {6.5, 12}}), Line({{4, 7}, {2, 10}}),
         Line({{9, 7}, {11, 10}})},                                                       // ho
        {Line({{3, 2}, {10, 2}, {10, 11}, {3, 11}}), Line({{3, 6.5}, {10, 6.5}})},        // yo
        {Line({{3, 2}, {10, 3.5}}), Line({{4, 6}, {9, 7.5}}), Line({{2, 10}, {11, 12}})}, // mi
        // Symbols.
        {Line({{6.5, 2}, {6.5, 11}}), Line({{2.5, 4}, {10.5, 9}}), Line({{2.5, 9}, {10.5, 4}})},
        {Line({{3, 2}, {10, 2}, {3, 11}, {10, 11}})},                                     // Z
    };
    // clang-format on
    return glyphs;
}

double SegmentDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// Exact unit directions for multiples of 45 degrees.
Point Direction(double degrees) {
    const double s = std::sqrt(0.5);
    static const double table[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                       {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    const auto k = static_cast<std::int32_t>(std::lround(degrees / 45.0)) & 7;
    const bool diagonal = (k & 1) != 0;
    return Point{table[k][0] * (diagonal ? s : 1.0), table[k][1] * (diagonal ? s : 1.0)};
}

double ArcDistance(Point p, const Stroke& arc) {
    const Point c = arc.points[0];
    const double dx = p.x - c.x, dy = p.y - c.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    double angle = std::atan2(dy, dx) * 180.0 / 3.14159265358979323846;
    while (angle < arc.from) {
        angle += 360;
    }
    if (angle - arc.from <= arc.to - arc.from) {
        return std::fabs(d - arc.radius);
    }
    const Point a = Direction(arc.from), b = Direction(arc.to);
    const double ax = c.x + a.x * arc.radius - p.x, ay = c.y + a.y * arc.radius - p.y;
    const double bx = c.x + b.x * arc.radius - p.x, by = c.y + b.y * arc.radius - p.y;
    return std::sqrt(std::min(ax * ax + ay * ay, bx * bx + by * by));
}

double GlyphDistance(Point p, const Glyph& glyph) {
    double best = 1e9;
    for (const Stroke& stroke : glyph) {
        if (stroke.radius > 0) {
            best = std::min(best, ArcDistance(p, stroke));
            continue;
        }
        for (std::size_t i = 0; i + 1 < stroke.points.size(); ++i) {
            best = std::min(best, SegmentDistance(p, stroke.points[i], stroke.points[i + 1]));
        }
    }
    return best;
}

// A float picture, row by row.
struct Picture {
    std::int32_t width, height;
    std::vector<double> v;
    double& At(std::int32_t x, std::int32_t y) {
        return v[static_cast<std::size_t>(y * width + x)];
    }
};

// Coverage of the glyph's strokes drawn with the given scale and offset (picture pixels per cell
// pixel), 4 x 4 samples per pixel.
void DrawStrokes(Picture& picture, const Glyph& glyph, double scale, double ox, double oy,
                 double halfWidth) {
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            std::int32_t hits = 0;
            for (std::int32_t sy = 0; sy < 4; ++sy) {
                for (std::int32_t sx = 0; sx < 4; ++sx) {
                    // Back into cell coordinates, where integers are pixel centres.
                    const Point p{(x + (sx + 0.5) / 4 - ox) / scale - 0.5,
                                  (y + (sy + 0.5) / 4 - oy) / scale - 0.5};
                    hits += GlyphDistance(p, glyph) <= halfWidth ? 1 : 0;
                }
            }
            picture.At(x, y) = std::max(picture.At(x, y), hits / 16.0);
        }
    }
}

// Binomial 5 x 5 blur (1 4 6 4 1 per axis), zero outside.
Picture Blur(Picture& in) {
    static const double k[5] = {1 / 16.0, 4 / 16.0, 6 / 16.0, 4 / 16.0, 1 / 16.0};
    Picture across{in.width, in.height, std::vector<double>(in.v.size(), 0)};
    Picture out = across;
    for (std::int32_t y = 0; y < in.height; ++y) {
        for (std::int32_t x = 0; x < in.width; ++x) {
            double sum = 0;
            for (std::int32_t i = -2; i <= 2; ++i) {
                if (x + i >= 0 && x + i < in.width) {
                    sum += k[i + 2] * in.At(x + i, y);
                }
            }
            across.At(x, y) = sum;
        }
    }
    for (std::int32_t y = 0; y < in.height; ++y) {
        for (std::int32_t x = 0; x < in.width; ++x) {
            double sum = 0;
            for (std::int32_t i = -2; i <= 2; ++i) {
                if (y + i >= 0 && y + i < in.height) {
                    sum += k[i + 2] * across.At(x, y + i);
                }
            }
            out.At(x, y) = sum;
        }
    }
    return out;
}

// Crisp core plus soft glow, scaled so the brightest pixel is exactly 1.
Picture Glow(Picture& core) {
    Picture glow = Blur(core);
    Picture out{core.width, core.height, std::vector<double>(core.v.size(), 0)};
    double brightest = 0;
    for (std::size_t i = 0; i < out.v.size(); ++i) {
        out.v[i] = 0.85 * core.v[i] + 0.6 * glow.v[i];
        brightest = std::max(brightest, out.v[i]);
    }
    for (double& value : out.v) {
        value = brightest > 1 ? std::min(1.0, value) : value / brightest;
    }
    return out;
}

// The largest red, green and blue of each band, reached by its brightest level.
constexpr ArtColour kBandMaxima[kArtBands] = {
    {31, 65, 31}, {52, 109, 52}, {80, 163, 80}, {112, 204, 109}, {207, 255, 207}};

// Level 1..kLevels of a band: green follows the intensity, red and blue follow its square, so
// the soft edges stay green and only the cores of the highlight turn towards white.
ArtColour Ramp(std::int32_t band, double t) {
    const ArtColour top = kBandMaxima[band];
    const auto scale = [](std::uint8_t m, double f) {
        return static_cast<std::uint8_t>(std::lround(m * f));
    };
    return ArtColour{scale(top.red, t * t), scale(top.green, t), scale(top.blue, t * t)};
}

std::int32_t Level(double value) {
    const auto level = static_cast<std::int32_t>(std::lround(value * kLevels));
    return level < 2 ? 0 : std::min(level, kLevels);  // the faintest level is left black
}

}  // namespace

GlyphSheetArt DrawGlyphSheet() {
    GlyphSheetArt art{};
    art.colours[0] = ArtColour{0, 0, 0};
    for (std::int32_t band = 0; band < kArtBands; ++band) {
        for (std::int32_t level = 1; level <= kLevels; ++level) {
            art.colours[static_cast<std::size_t>(1 + band * kLevels + level - 1)] =
                Ramp(band, static_cast<double>(level) / kLevels);
        }
    }
    art.pixels.assign(static_cast<std::size_t>(kSheetWidth * kSheetHeight), 0);
    const std::vector<Glyph>& glyphs = Glyphs();
    for (std::int32_t g = 0; g < kArtGlyphs; ++g) {
        Picture core{kArtCell, kArtCell, std::vector<double>(kArtCell * kArtCell, 0)};
        DrawStrokes(core, glyphs[static_cast<std::size_t>(g)], 1.0, 0, 0, 0.72);
        Picture cell = Glow(core);
        for (std::int32_t band = 0; band < kArtBands; ++band) {
            for (std::int32_t y = 0; y < kArtCell; ++y) {
                for (std::int32_t x = 0; x < kArtCell; ++x) {
                    const std::int32_t level = Level(cell.At(x, y));
                    const std::size_t at = static_cast<std::size_t>(
                        (band * kArtCell + y) * kSheetWidth + g * kArtCell + x);
                    art.pixels[at] =
                        static_cast<std::uint8_t>(level == 0 ? 0 : 1 + band * kLevels + level - 1);
                }
            }
        }
    }
    return art;
}

std::vector<std::uint32_t> DrawIconPixels(std::int32_t size) {
    const std::vector<Glyph>& glyphs = Glyphs();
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
        scale = size / 42.0;
        const double cell = 14 * scale;
        const std::int32_t columnGlyphs[3][4] = {{3, 17, 12, 20}, {10, 24, 7, 13}, {15, 1, 21, 8}};
        const double drop[3] = {-0.55, 0.15, -0.95};
        for (std::int32_t c = 0; c < 3; ++c) {
            for (std::int32_t r = 0; r < 4; ++r) {
                const double y = (r + drop[c]) * cell;
                const std::int32_t lowest = drop[c] > 0 ? 2 : 3;
                const std::int32_t band = r == lowest ? 4 : std::max(0, 3 - (lowest - r));
                if (y > -cell && y < size) {
                    placed.push_back({columnGlyphs[c][r], band, c * cell, y});
                }
            }
        }
    }
    Picture red{size, size, std::vector<double>(static_cast<std::size_t>(size * size), 0)};
    Picture green = red, blue = red;
    for (const Placed& p : placed) {
        Picture core{size, size, std::vector<double>(static_cast<std::size_t>(size * size), 0)};
        DrawStrokes(core, glyphs[static_cast<std::size_t>(p.glyph)], scale, p.x, p.y,
                    0.72 * std::max(1.0, scale * 0.8));
        Picture lit = Glow(core);
        for (std::size_t i = 0; i < lit.v.size(); ++i) {
            const ArtColour c = Ramp(p.band, lit.v[i]);
            red.v[i] = std::max(red.v[i], static_cast<double>(c.red));
            green.v[i] = std::max(green.v[i], static_cast<double>(c.green));
            blue.v[i] = std::max(blue.v[i], static_cast<double>(c.blue));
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
                const double cx = std::clamp(px, radius, size - radius);
                const double cy = std::clamp(py, radius, size - radius);
                const double dx = px - cx, dy = py - cy;
                inside += dx * dx + dy * dy <= radius * radius ? 1 : 0;
            }
            const std::size_t i = static_cast<std::size_t>(y * size + x);
            const auto alpha = static_cast<std::uint32_t>((inside * 255 + 8) / 16);
            argb[i] = alpha << 24 | static_cast<std::uint32_t>(red.v[i]) << 16 |
                      static_cast<std::uint32_t>(green.v[i]) << 8 |
                      static_cast<std::uint32_t>(blue.v[i]);
        }
    }
    return argb;
}
