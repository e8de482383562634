// What the rain looks like on a character terminal: the character each of the sheet's glyphs
// becomes and the colour each of its bands becomes, for what the terminal can show.
#pragma once

#include <cstdint>

namespace terminal {

constexpr int kGlyphs = 26;  // the sheet's glyphs, left to right
constexpr int kStyles = 5;   // bands 0..3, dim to bright, then the highlight band

enum class GlyphSet {
    Katakana,  // half-width katakana and digits, UTF-8
    Ascii,     // for terminals without them (a non-UTF-8 locale, the kernel's console)
};

// The character of sheet glyph 0..25 in the set: NUL-terminated, one column wide.
const char* GlyphText(GlyphSet set, int glyph);

// Katakana only where the locale writes UTF-8 and the terminal is not the kernel's console,
// whose font has no katakana.
GlyphSet ChooseGlyphSet(bool utf8Locale, bool kernelConsole);

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

enum class ColourDepth {
    Direct,  // 24-bit colour
    Palette256,
    Basic16,
    Basic8,
    Mono,
};

// The depth from COLORTERM (null when unset), whether terminfo says the terminal takes 24-bit
// colour (RGB or Tc), and its colour count and foreground capability: 24-bit where COLORTERM
// ("truecolor" or "24bit", in any case) or terminfo says so and the terminal has colours at all.
ColourDepth ChooseDepth(const char* colorTerm, bool directColour, int colours, bool hasForeground);

// How one band is drawn: a 24-bit colour, a palette index, or the default colour (index -1),
// with or without bold.
struct StyleColour {
    bool direct = false;
    Rgb rgb{0, 0, 0};
    int index = -1;
    bool bold = false;
};

// The colour of band style (0..4) whose glyphs are drawn in bandColour on the sheet.
StyleColour MapStyle(ColourDepth depth, int style, Rgb bandColour);

// The colour of the 8 basic ones (1 red .. 7 white, never black) whose hue is nearest.
int BasicHue(Rgb colour);

// The nearest colour of the 256-colour palette's 6 x 6 x 6 cube and grey ramp (16..255).
int Nearest256(Rgb colour);

}  // namespace terminal
