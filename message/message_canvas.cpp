// The message canvas: rasterizing a message into the glyph mask, the mask preview, and the
// reveal mask with the drawing of revealed cells.
#include "message/message_canvas.h"

#include <algorithm>
#include <cstring>

#include "config/settings.h"
#include "message/text_canvas.h"
#include "platform/frame.h"
#include "platform/preview.h"
#include "platform/text_canvas.h"
#include "rain/cell_grid.h"
#include "rain/random.h"
#include "render/glyph_sheet.h"

MessageCanvas messageCanvas;

namespace {

// Packed 0x00BBGGRR below this, compared unsigned, is ink: grey below 96, blue weighing most.
constexpr platform::PackedColour kInkThreshold = 0x606060;
constexpr platform::PackedColour kPreviewInk = 0x0080FF80;
constexpr platform::PackedColour kPreviewBlank = 0x00000000;
constexpr std::int32_t kBoldWeight = 700;
constexpr std::int32_t kNormalWeight = 400;
constexpr std::int32_t kPointsPerInch = 72;
constexpr std::int32_t kHighlightGlyphs = 26;

// The one copy of the canvas, read in one block; static so a rasterization allocates nothing.
platform::PackedColour canvasPixels[kTextCanvasWidth * kTextCanvasHeight];

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0 or the result
// does not fit, as the platform's MulDiv.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c == 0) {
        return -1;
    }
    std::int64_t product = static_cast<std::int64_t>(a) * b;
    std::int64_t divisor = c;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    const std::int64_t result =
        (product >= 0 ? product + divisor / 2 : product - divisor / 2) / divisor;
    if (result > 2147483647 || result < -2147483647) {
        return -1;
    }
    return static_cast<std::int32_t>(result);
}

std::int32_t TextLength(const char* text) {
    return static_cast<std::int32_t>(std::min<std::size_t>(std::strlen(text), 0x7FFFFFFF));
}

// The threshold scan: canvas rows 0..rows-1, width pixels each, become mask rows from the first
// row with ink on. Blank rows after ink fold into one blank mask row; rows beyond the mask's 256
// are dropped. pixel(x, y) gives the canvas pixel.
template <typename PixelAt>
void ScanInk(std::uint8_t* glyphMask, std::int32_t width, std::int32_t rows, PixelAt pixel) {
    std::int32_t out = 0;
    bool previousBlank = true;
    bool inkFound = false;
    for (std::int32_t y = 0; y < rows && out < kMaskRows; ++y) {
        bool rowBlank = true;
        for (std::int32_t x = 0; x < width; ++x) {
            if (pixel(x, y) < kInkThreshold) {
                if (!inkFound) {
                    out = y;
                    inkFound = true;
                }
                if (out >= kMaskRows) {
                    break;
                }
                glyphMask[MessageCanvas::Cell(x, out)] = 1;
                rowBlank = false;
            } else {
                glyphMask[MessageCanvas::Cell(x, out)] = 0;
            }
        }
        if (!rowBlank || !previousBlank) {
            ++out;
        }
        previousBlank = rowBlank;
    }
}

}  // namespace

MessageCanvas::MessageCanvas() { ClearRevealMask(); }

void MessageCanvas::ClearGlyphMask() { std::memset(glyphMask, 0, sizeof glyphMask); }

void MessageCanvas::ClearRevealMask() { std::memset(revealMask, 0, sizeof revealMask); }

void MessageCanvas::RasterizeMessage(const char* message, std::int32_t pointSize) {
    if (message == nullptr) {
        message = "";
    }
    const platform::DrawContext screen = platform::AcquireScreenContext();
    const std::int32_t height =
        -MulDiv(pointSize, platform::VerticalDotsPerInch(screen), kPointsPerInch);
    ClearGlyphMask();
    // Longer texts keep their first 63 characters here; the drawing below uses the whole text.
    const std::uint32_t kept = CopyWholeCharacters(text, sizeof text, kMessageCharacters, message,
                                                   static_cast<std::uint32_t>(TextLength(message)));
    std::memset(text + kept, 0, sizeof text - kept);

    // A face name has at most 31 characters, whether or not the field holds its NUL.
    char faceName[kFontNameCapacity];
    const void* nul = std::memchr(settings.FontName, 0, sizeof settings.FontName - 1);
    const auto nameLength = static_cast<std::uint32_t>(
        nul != nullptr ? static_cast<const char*>(nul) - settings.FontName
                       : static_cast<std::ptrdiff_t>(sizeof settings.FontName - 1));
    CopyWholeCharacters(faceName, sizeof faceName, kFontNameCharacters, settings.FontName,
                        nameLength);
    const platform::Font font = platform::CreateMessageFont(
        height, settings.FontBold != 0 ? kBoldWeight : kNormalWeight, faceName);

    const platform::DrawContext canvas = textCanvas.memoryContext;
    const platform::Rect area{0, 0, cellGrid.visibleColumns, kTextCanvasHeight};
    const platform::Font displaced = platform::SelectFont(canvas, font);
    platform::FillWhite(canvas, area);
    const std::int32_t textHeight =
        platform::DrawWrappedText(canvas, message, TextLength(message), area);

    // Pixels beyond the 256-wide canvas and below its 768 rows read as background, so the scan
    // stops at the canvas; mask rows from 256 on are dropped.
    const std::int32_t width = std::clamp(cellGrid.visibleColumns, 0, kTextCanvasWidth);
    const std::int32_t rows = std::clamp(textHeight, 0, kTextCanvasHeight);
    const bool block = width > 0 && rows > 0 &&
                       platform::ReadCanvasRows(canvas, textCanvas.bitmap, rows, canvasPixels);
    if (block) {
        ScanInk(glyphMask, width, rows, [](std::int32_t x, std::int32_t y) {
            return canvasPixels[y * kTextCanvasWidth + x];
        });
    } else {
        ScanInk(glyphMask, width, rows, [canvas](std::int32_t x, std::int32_t y) {
            return platform::ReadPixel(canvas, x, y);
        });
    }

    platform::SelectFont(canvas, displaced);
    platform::DeleteFont(font);
    platform::ReleaseScreenContext(screen);
}

void MessageCanvas::DrawMaskPreview(platform::DrawContext surface) {
    for (std::int32_t x = 0; x < cellGrid.visibleColumns; ++x) {
        for (std::int32_t y = 0; y < cellGrid.visibleRows; ++y) {
            // Cells beyond the masks hold no message: black.
            platform::SetSurfacePixel(surface, x, y, InkAt(x, y) ? kPreviewInk : kPreviewBlank);
        }
    }
}

void MessageCanvas::RevealCells(std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        revealMask[NextRevealRandom() & 0xFFFF] = 1;
    }
}

void MessageCanvas::DrawRevealedCells(platform::DrawContext context, platform::DrawContext source) {
    for (std::int32_t x = 0; x < cellGrid.visibleColumns; ++x) {
        for (std::int32_t y = 0; y < cellGrid.visibleRows; ++y) {
            // Drawn for every visible cell, so the rain's stream advances the same whatever
            // the masks hold; cells beyond the masks are never drawn.
            const std::int32_t r = NextRandom();
            if (InkAt(x, y) && revealMask[Cell(x, y)] != 0) {
                // The sheet's blocks are the grid's cells.
                const std::int32_t cell = cellGrid.cellWidth;
                platform::CopyBlock(context, x * cellGrid.cellWidth, y * cellGrid.cellHeight, cell,
                                    cell, source, cell * (r % kHighlightGlyphs),
                                    cell * kHighlightBand);
            }
        }
    }
}

void ResetMessageCanvas() {
    std::memset(messageCanvas.text, 0, sizeof messageCanvas.text);
    messageCanvas.ClearGlyphMask();
    messageCanvas.ClearRevealMask();
}
