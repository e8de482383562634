// The named rain colours and the colour table's tint.
#include "render/rain_colour.h"

#include <algorithm>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Only text is folded to lower case, so name must already be in lower case. Both must end
// together: "gree" and "greens" both fail against "green".
bool SameName(const char* text, const char* name) {
    for (; *text != '\0' && *name != '\0'; ++text, ++name) {
        const char lower =
            *text >= 'A' && *text <= 'Z' ? static_cast<char>(*text - 'A' + 'a') : *text;
        if (lower != *name) {
            return false;
        }
    }
    return *text == '\0' && *name == '\0';
}

}  // namespace

bool ParseRainColour(const char* text, std::int32_t* colour) {
    if (text == nullptr) {
        return false;
    }
    if (text[0] == '#') {
        int channel[3];
        for (int i = 0; i < 3; ++i) {
            const int high = HexDigit(text[1 + 2 * i]);
            // Skipped when high failed, so a short string such as "#12" stops at its terminator
            // and nothing past it is read.
            const int low = high < 0 ? -1 : HexDigit(text[2 + 2 * i]);
            if (low < 0) {
                return false;
            }
            channel[i] = high * 16 + low;
        }
        if (text[7] != '\0') {
            return false;
        }
        *colour = RainColourOf(static_cast<std::uint8_t>(channel[0]),
                               static_cast<std::uint8_t>(channel[1]),
                               static_cast<std::uint8_t>(channel[2]));
        return true;
    }
    for (const NamedRainColour& named : kRainColours) {
        if (SameName(text, named.name)) {
            *colour = named.colour;
            return true;
        }
    }
    return false;
}

void TintColourTable(std::uint8_t* table, std::int32_t count, std::int32_t colour) {
    const int hue[3] = {colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF};  // b, g, r
    for (std::int32_t k = 0; k < count; ++k) {
        std::uint8_t* quad = table + 4 * k;
        // The sheet's greens have red and blue about equal: that is their grey part.
        const int grey = std::min(quad[0], quad[2]);
        // An entry with no green above its grey part gets 0 and keeps its colour.
        const int amount = std::max(0, quad[1] - grey);
        const int base[3] = {quad[0], quad[1] - amount, quad[2]};
        for (int c = 0; c < 3; ++c) {
            // Adding 127 rounds to nearest, and a hue channel of 255 gives back exactly amount.
            // Blue 31, green 65, red 31 tinted amber (255, 176, 0): amount 34, giving blue 31,
            // green 31 + 23 = 54, red 31 + 34 = 65.
            const int value = base[c] + (amount * hue[c] + 127) / 255;
            // The cap matters only where red and blue differ, as the larger plus amount can pass
            // 255.
            quad[c] = static_cast<std::uint8_t>(std::min(value, 255));
        }
    }
}
