// The glyph artwork. Each glyph is a few strokes (polylines and circular arcs) on the 14 x 14
// cell, drawn at any scale; strokes are rendered as supersampled anti-aliased lines, given a soft
// glow by a small binomial blur and quantized to 51 intensity levels, which map onto one colour
// ramp per band. Only IEEE-exact operations (and atan2 at arc sector edges, where the distance is
// continuous) are used, so every build writes the same bytes.
#include "render/glyph_strokes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>

namespace glyphart {

namespace {

constexpr std::int32_t kLevels = 51;  // intensity levels per band; 1 + 5 x 51 = 256 colours

struct Point {
    double x, y;
};

// One stroke: a polyline when radius is 0, otherwise an arc of a circle round points[0] from
// angle from to angle to (degrees, 0 = right, 90 = down, increasing clockwise on screen).
// Fixed arrays, not containers: the saver draws the sheet without the heap's containers or
// their exceptions.
constexpr std::int32_t kMostPoints = 5;
constexpr std::int32_t kMostStrokes = 4;

struct Stroke {
    Point points[kMostPoints] = {};
    std::int32_t count = 0;
    double radius = 0;
    double from = 0, to = 0;
};

struct Glyph {
    Stroke strokes[kMostStrokes] = {};
    std::int32_t count = 0;
    constexpr Glyph(std::initializer_list<Stroke> list) {
        for (const Stroke& stroke : list) {
            strokes[count++] = stroke;
        }
    }
};

constexpr Stroke Line(std::initializer_list<Point> points) {
    Stroke stroke;
    for (const Point& point : points) {
        stroke.points[stroke.count++] = point;
    }
    return stroke;
}
constexpr Stroke Arc(double cx, double cy, double r, double from, double to) {
    Stroke stroke;
    stroke.points[0] = Point{cx, cy};
    stroke.count = 1;
    stroke.radius = r;
    stroke.from = from;
    stroke.to = to;
    return stroke;
}

// Coordinates are pixel indices of the cell: integers fall on pixel centres, so straight
// strokes along the grid stay crisp. The shapes keep inside x 2..11, y 1..12.
// clang-format off
constexpr Glyph kGlyphShapes[kGlyphs] = {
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

double SegmentDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// Rounds half away from zero, as lround does, without the C library's errno (which the saver
// would otherwise import).
std::int32_t Round(double v) {
    return v < 0 ? -static_cast<std::int32_t>(-v + 0.5) : static_cast<std::int32_t>(v + 0.5);
}

// Exact unit directions for multiples of 45 degrees.
Point Direction(double degrees) {
    const double s = std::sqrt(0.5);
    static const double table[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                       {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    const auto k = Round(degrees / 45.0) & 7;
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
    for (std::int32_t s = 0; s < glyph.count; ++s) {
        const Stroke& stroke = glyph.strokes[s];
        if (stroke.radius > 0) {
            best = std::min(best, ArcDistance(p, stroke));
            continue;
        }
        for (std::int32_t i = 0; i + 1 < stroke.count; ++i) {
            best = std::min(best, SegmentDistance(p, stroke.points[i], stroke.points[i + 1]));
        }
    }
    return best;
}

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
    Picture across{in.width, in.height};
    Picture out{in.width, in.height};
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

}  // namespace

// Crisp core plus soft glow, scaled so the brightest pixel is exactly 1.
Picture Glow(Picture& core) {
    Picture glow = Blur(core);
    Picture out{core.width, core.height};
    double brightest = 0;
    const std::size_t pixels = static_cast<std::size_t>(core.width * core.height);
    for (std::size_t i = 0; i < pixels; ++i) {
        out.v[i] = 0.85 * core.v[i] + 0.6 * glow.v[i];
        brightest = std::max(brightest, out.v[i]);
    }
    for (std::size_t i = 0; i < pixels; ++i) {
        double& value = out.v[i];
        // A picture with nothing drawn (a glyph whose strokes miss it) stays black.
        value = brightest > 1 ? std::min(1.0, value) : brightest > 0 ? value / brightest : 0;
    }
    return out;
}

namespace {

// The largest red, green and blue of each band, reached by its brightest level.
constexpr Colour kBandMaxima[kBands] = {
    {31, 65, 31}, {52, 109, 52}, {80, 163, 80}, {112, 204, 109}, {207, 255, 207}};

}  // namespace

// Level 1..kLevels of a band: green follows the intensity, red and blue follow its square, so
// the soft edges stay green and only the cores of the highlight turn towards white.
Colour Ramp(std::int32_t band, double t) {
    const Colour top = kBandMaxima[band];
    const auto scale = [](std::uint8_t m, double f) {
        return static_cast<std::uint8_t>(Round(m * f));
    };
    return Colour{scale(top.red, t * t), scale(top.green, t), scale(top.blue, t * t)};
}

namespace {

std::int32_t Level(double value) {
    const std::int32_t level = Round(value * kLevels);
    return level < 2 ? 0 : std::min(level, kLevels);  // the faintest level is left black
}

}  // namespace

void DrawGlyph(Picture& picture, std::int32_t glyph, double scale, double ox, double oy,
               double halfWidth) {
    DrawStrokes(picture, kGlyphShapes[glyph], scale, ox, oy, halfWidth);
}

Sheet DrawSheet(std::int32_t cell) {
    Sheet sheet;
    sheet.width = kGlyphs * cell;
    sheet.height = kBands * cell;
    sheet.colours[0] = Colour{0, 0, 0};
    for (std::int32_t band = 0; band < kBands; ++band) {
        for (std::int32_t level = 1; level <= kLevels; ++level) {
            sheet.colours[static_cast<std::size_t>(1 + band * kLevels + level - 1)] =
                Ramp(band, static_cast<double>(level) / kLevels);
        }
    }
    const std::size_t size = static_cast<std::size_t>(sheet.width) * sheet.height;
    sheet.pixels.reset(new (std::nothrow) std::uint8_t[size]());
    if (!sheet.pixels) {
        sheet.width = sheet.height = 0;
        return sheet;
    }
    // The strokes keep their width in cell pixels, so a larger cell draws the same glyph larger.
    const double scale = static_cast<double>(cell) / kBaseCell;
    for (std::int32_t g = 0; g < kGlyphs; ++g) {
        Picture core{cell, cell};
        DrawGlyph(core, g, scale, 0, 0, 0.72);
        Picture lit = Glow(core);
        for (std::int32_t band = 0; band < kBands; ++band) {
            for (std::int32_t y = 0; y < cell; ++y) {
                for (std::int32_t x = 0; x < cell; ++x) {
                    const std::int32_t level = Level(lit.At(x, y));
                    const std::size_t at =
                        static_cast<std::size_t>((band * cell + y) * sheet.width + g * cell + x);
                    sheet.pixels[at] =
                        static_cast<std::uint8_t>(level == 0 ? 0 : 1 + band * kLevels + level - 1);
                }
            }
        }
    }
    return sheet;
}

namespace {

std::uint8_t* Put16(std::uint8_t* out, std::uint32_t v) {
    *out++ = static_cast<std::uint8_t>(v);
    *out++ = static_cast<std::uint8_t>(v >> 8);
    return out;
}

std::uint8_t* Put32(std::uint8_t* out, std::uint32_t v) {
    return Put16(Put16(out, v & 0xFFFFu), v >> 16);
}

}  // namespace

PackedSheet PackSheet(const Sheet& sheet) {
    PackedSheet packed;
    if (!sheet.pixels) {
        return packed;
    }
    const std::int32_t stride = (sheet.width + 3) / 4 * 4;
    const auto pixelBytes = static_cast<std::uint32_t>(stride * sheet.height);
    const std::size_t size = 40 + 1024 + pixelBytes + 2;
    packed.bytes.reset(new (std::nothrow) std::uint8_t[size]());
    if (!packed.bytes) {
        return packed;
    }
    packed.size = size;
    // The image size field counts the whole packed bitmap with the two bytes after it, as
    // bitmap 104 has always had it; 2834 pixels per metre is 72 per inch.
    std::uint8_t* out = packed.bytes.get();
    out = Put32(out, 40);
    out = Put32(out, static_cast<std::uint32_t>(sheet.width));
    out = Put32(out, static_cast<std::uint32_t>(sheet.height));
    out = Put16(out, 1);
    out = Put16(out, 8);
    out = Put32(out, 0);
    out = Put32(out, static_cast<std::uint32_t>(size));
    out = Put32(out, 2834);
    out = Put32(out, 2834);
    out = Put32(out, 0);
    out = Put32(out, 0);
    for (const Colour& c : sheet.colours) {
        *out++ = c.blue;
        *out++ = c.green;
        *out++ = c.red;
        *out++ = 0;
    }
    for (std::int32_t y = sheet.height - 1; y >= 0; --y) {  // bottom row first; the rest is 0
        std::memcpy(out, &sheet.pixels[static_cast<std::size_t>(y) * sheet.width],
                    static_cast<std::size_t>(sheet.width));
        out += stride;
    }
    return packed;
}

}  // namespace glyphart
