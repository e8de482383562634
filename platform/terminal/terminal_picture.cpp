// The glyph and colour maps of the terminal front end.
#include "platform/terminal/terminal_picture.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace terminal {

namespace {

// In the sheet's order: seven digits, seventeen katakana (a i u e o ka ki ku ko sa shi se na
// ha ho yo mi), a six-pointed star and a Z.
const char* const kKatakana[kGlyphs] = {
    "2", "3", "4", "5", "6", "7", "9", "ｱ", "ｲ", "ｳ", "ｴ", "ｵ", "ｶ",
    "ｷ", "ｸ", "ｺ", "ｻ", "ｼ", "ｾ", "ﾅ", "ﾊ", "ﾎ", "ﾖ", "ﾐ", "*", "Z",
};

// Look-alikes of the same shapes, all distinct, none a space.
const char* const kAscii[kGlyphs] = {
    "2", "3", "4", "5", "6", "7", "9", "a", "i", "u", "e", "o", "k",
    "f", "q", "]", "t", "j", "s", "n", "h", "T", "y", "m", "*", "Z",
};

// Bands 0 and 1 in the plain colour, the brightest band bold, the highlight white; with 16
// colours bands 2 and 3 take the bright form of the colour (its index + 8).
struct BasicStyle {
    bool bright;
    bool bold;
};
constexpr BasicStyle kBasic16[kStyles] = {
    {false, false}, {false, false}, {true, false}, {true, true}, {true, true}};
constexpr BasicStyle kBasic8[kStyles] = {
    {false, false}, {false, false}, {false, true}, {false, true}, {false, true}};
constexpr int kWhite = 7;

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int Distance(Rgb a, int r, int g, int b) {
    return (a.red - r) * (a.red - r) + (a.green - g) * (a.green - g) + (a.blue - b) * (a.blue - b);
}

}  // namespace

const char* GlyphText(GlyphSet set, int glyph) {
    if (glyph < 0 || glyph >= kGlyphs) {
        return " ";
    }
    return set == GlyphSet::Katakana ? kKatakana[glyph] : kAscii[glyph];
}

GlyphSet ChooseGlyphSet(bool utf8Locale, bool kernelConsole) {
    return utf8Locale && !kernelConsole ? GlyphSet::Katakana : GlyphSet::Ascii;
}

ColourDepth ChooseDepth(const char* colorTerm, bool directColour, int colours, bool hasForeground) {
    if (!hasForeground || colours < 8) {
        return ColourDepth::Mono;
    }
    if (directColour || (colorTerm != nullptr && (strcasecmp(colorTerm, "truecolor") == 0 ||
                                                  strcasecmp(colorTerm, "24bit") == 0))) {
        return ColourDepth::Direct;
    }
    if (colours >= 256) {
        return ColourDepth::Palette256;
    }
    return colours >= 16 ? ColourDepth::Basic16 : ColourDepth::Basic8;
}

StyleColour MapStyle(ColourDepth depth, int style, Rgb bandColour) {
    StyleColour out;
    if (style < 0 || style >= kStyles) {
        return out;
    }
    switch (depth) {
    case ColourDepth::Direct:
        out.direct = true;
        out.rgb = bandColour;
        break;
    case ColourDepth::Palette256:
        out.index = Nearest256(bandColour);
        break;
    case ColourDepth::Basic16:
    case ColourDepth::Basic8: {
        const BasicStyle basic = depth == ColourDepth::Basic16 ? kBasic16[style] : kBasic8[style];
        const int hue = style == kStyles - 1 ? kWhite : BasicHue(bandColour);
        out.index = hue + (basic.bright ? 8 : 0);
        out.bold = basic.bold;
        break;
    }
    case ColourDepth::Mono:
        out.bold = style >= 3;  // the brightest band and the highlight
        break;
    }
    return out;
}

int BasicHue(Rgb colour) {
    // The colour above its grey part decides: the rain's bands are a hue over a grey, and the
    // grey would make every band white.
    const int low = std::min({colour.red, colour.green, colour.blue});
    const int chroma[3] = {colour.red - low, colour.green - low, colour.blue - low};
    const int high = std::max({chroma[0], chroma[1], chroma[2]});
    if (high < 16) {
        return kWhite;
    }
    int index = 0;
    for (int c = 0; c < 3; ++c) {
        if (2 * chroma[c] >= high) {
            index |= 1 << c;  // red 1, green 2, blue 4, as the terminal numbers them
        }
    }
    return index;
}

int Nearest256(Rgb colour) {
    // Among the cube's colours whose strongest channel is the colour's, alone, the nearest;
    // the nearest of all is often a grey, which loses the rain's green.
    const int high = std::max({colour.red, colour.green, colour.blue});
    const int low = std::min({colour.red, colour.green, colour.blue});
    const bool grey = high - low <= 24;
    const int strongest = colour.green == high ? 1 : colour.red == high ? 0 : 2;
    int best = 16;
    int bestDistance = -1;
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                const int channel[3] = {kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]};
                const int others =
                    std::max(channel[(strongest + 1) % 3], channel[(strongest + 2) % 3]);
                if (!grey && channel[strongest] <= others) {
                    continue;
                }
                const int d = Distance(colour, channel[0], channel[1], channel[2]);
                if (bestDistance < 0 || d < bestDistance) {
                    best = 16 + 36 * r + 6 * g + b;
                    bestDistance = d;
                }
            }
        }
    }
    if (grey) {
        // The grey ramp runs 8, 18 .. 238 in steps of 10.
        const int mean = (colour.red + colour.green + colour.blue) / 3;
        const int step = std::clamp((mean - 8 + 5) / 10, 0, 23);
        const int level = 8 + 10 * step;
        if (Distance(colour, level, level, level) < bestDistance) {
            best = 232 + step;
        }
    }
    return best;
}

}  // namespace terminal
