// The glyph and colour maps of the terminal front end.
#include "platform/linux/terminal_picture.h"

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

// The palette's greens and whites: bands 0 and 1 in the plain colour, the brightest band bold.
struct BasicStyle {
    int index;
    bool bold;
};
constexpr BasicStyle kBasic16[kStyles] = {
    {2, false}, {2, false}, {10, false}, {10, true}, {15, true}};
constexpr BasicStyle kBasic8[kStyles] = {{2, false}, {2, false}, {2, true}, {2, true}, {7, true}};

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int NearestLevel(int value) {
    int best = 0;
    for (int k = 1; k < 6; ++k) {
        const int d = value - kCubeLevels[k];
        const int b = value - kCubeLevels[best];
        if (d * d < b * b) {
            best = k;
        }
    }
    return best;
}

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

ColourDepth ChooseDepth(const char* colorTerm, int colours, bool hasForeground) {
    if (!hasForeground || colours < 8) {
        return ColourDepth::Mono;
    }
    if (colorTerm != nullptr &&
        (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0)) {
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
        out.index = kBasic16[style].index;
        out.bold = kBasic16[style].bold;
        break;
    case ColourDepth::Basic8:
        out.index = kBasic8[style].index;
        out.bold = kBasic8[style].bold;
        break;
    case ColourDepth::Mono:
        out.bold = style >= 3;  // the brightest band and the highlight
        break;
    }
    return out;
}

int Nearest256(Rgb colour) {
    const int r = NearestLevel(colour.red);
    const int g = NearestLevel(colour.green);
    const int b = NearestLevel(colour.blue);
    const int cube = 16 + 36 * r + 6 * g + b;
    const int cubeDistance = Distance(colour, kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]);
    // The grey ramp (8, 18 .. 238) only for colours that are grey themselves: it is closer in
    // distance to a dark green than the cube is, but loses its hue.
    const int high = std::max({colour.red, colour.green, colour.blue});
    const int low = std::min({colour.red, colour.green, colour.blue});
    if (high - low > 24) {
        return cube;
    }
    const int mean = (colour.red + colour.green + colour.blue) / 3;
    int step = (mean - 8 + 5) / 10;
    step = step < 0 ? 0 : step > 23 ? 23 : step;
    const int grey = 8 + 10 * step;
    return Distance(colour, grey, grey, grey) < cubeDistance ? 232 + step : cube;
}

}  // namespace terminal
