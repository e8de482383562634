// The rain's hue: the named colours and the transform that tints the sheet's green colour table
// into any hue, applied where the sheet's palette is built so every front end draws alike.
#pragma once

#include <cstdint>

// A colour as the settings store it, a COLORREF: 0x00BBGGRR.
constexpr std::int32_t RainColourOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::int32_t>(red | green << 8 | blue << 16);
}

struct NamedRainColour {
    const char* name;  // as the command line takes it, in lower case
    std::int32_t colour;
};

// Green first: it is the sheet's own hue.
inline constexpr NamedRainColour kRainColours[] = {
    {"green", RainColourOf(0, 255, 0)},     {"blue", RainColourOf(40, 120, 255)},
    {"red", RainColourOf(255, 40, 40)},     {"amber", RainColourOf(255, 176, 0)},
    {"white", RainColourOf(255, 255, 255)}, {"cyan", RainColourOf(0, 255, 255)},
    {"purple", RainColourOf(176, 64, 255)}, {"pink", RainColourOf(255, 96, 192)},
};

// Reads a colour name (any case) or #RRGGBB; false, *colour untouched, for anything else.
bool ParseRainColour(const char* text, std::int32_t* colour);

// Tints count colour-table entries (blue, green, red, reserved) from the sheet's green to the
// hue colour. Each entry is a grey part plus an amount of green; the amount is given the hue
// instead, so the levels keep their order and the near-white highlights stay near white. Pure
// green leaves every entry as it is.
void TintColourTable(std::uint8_t* table, std::int32_t count, std::int32_t colour);
