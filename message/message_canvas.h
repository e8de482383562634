// The global message canvas: the message text last rasterized, its glyph mask and the mask of
// cells the message cycle has revealed so far.
#pragma once

#include <cstdint>

#include "config/settings.h"
#include "platform/handles.h"

// Both masks are column-major: cell (column c, row r) is byte c * 256 + r, so a 16-bit value
// with the column in its high byte and the row in its low byte addresses a cell directly.
constexpr std::int32_t kMaskColumns = 256;
constexpr std::int32_t kMaskRows = 256;
constexpr std::int32_t kMaskCells = kMaskColumns * kMaskRows;
constexpr std::int32_t kMessageTextSize = kMessageSlotSize;  // 63 characters and the NUL

struct MessageCanvas {
    char text[kMessageTextSize];
    std::uint8_t glyphMask[kMaskCells];   // 1 where the message has ink, else 0
    std::uint8_t revealMask[kMaskCells];  // 1 where the cell has been revealed, else 0

    // Runs during static initialization; text and glyphMask are zero from static storage.
    MessageCanvas();

    void ClearGlyphMask();
    void ClearRevealMask();

    // Rebuilds glyphMask from text drawn at the point size with the configured font, across
    // visibleColumns canvas columns; keeps the first 63 characters of text. revealMask is
    // untouched. Needs the TextCanvas.
    void RasterizeMessage(const char* message, std::int32_t pointSize);

    // One pixel per visible cell: light green where glyphMask is 1, black elsewhere, including
    // visible cells beyond the 256 x 256 masks, which hold no message.
    void DrawMaskPreview(platform::DrawContext surface);

    // Sets count cells of revealMask picked by NextRevealRandom.
    void RevealCells(std::int32_t count);

    // Draws every visible cell that is ink and revealed as a random highlight glyph copied from
    // source; takes one NextRandom value per visible cell.
    void DrawRevealedCells(platform::DrawContext context, platform::DrawContext source);

    // True where the glyph mask marks ink; cells beyond the masks hold none and are not read.
    bool InkAt(std::int32_t column, std::int32_t row) const {
        return column >= 0 && column < kMaskColumns && row >= 0 && row < kMaskRows &&
               glyphMask[Cell(column, row)] == 1;
    }

    // Byte index of cell (column, row); both must lie in 0..255.
    static constexpr std::int32_t Cell(std::int32_t column, std::int32_t row) {
        return column * kMaskRows + row;
    }
};

extern MessageCanvas messageCanvas;

// Empties text and both masks, the state after static initialization, for tests.
void ResetMessageCanvas();
