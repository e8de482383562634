// Services behind the off-screen canvas in which message text is drawn and read back.
#pragma once

#include <cstdint>

#include "platform/handles.h"

namespace platform {

// The screen's drawing context, and its release.
DrawContext AcquireScreenContext();
void ReleaseScreenContext(DrawContext screen);

// Logical dots per inch of the context in the vertical direction.
std::int32_t VerticalDotsPerInch(DrawContext context);

// Creates a bitmap of the given size in the pixel format of the context; none on failure.
Bitmap CreateCompatibleCanvas(DrawContext context, std::int32_t width, std::int32_t height);

// Creates the message font: this height and weight, no width, escapement or style, the ANSI
// character set, default precisions, anti-aliased quality, and the face name; none on failure.
Font CreateMessageFont(std::int32_t height, std::int32_t weight, const char* faceName);

// Selects a font into the context; returns the font it displaced.
Font SelectFont(DrawContext context, Font font);
void DeleteFont(Font font);

// Fills the rectangle with the stock white brush.
void FillWhite(DrawContext context, Rect area);

// Draws length bytes of text into the rectangle, word-wrapped, centred, from the top, black on
// opaque white; returns the height from the rectangle's top to the bottom of the last line.
std::int32_t DrawWrappedText(DrawContext context, const char* text, std::int32_t length, Rect area);

// Reads one pixel as 0x00BBGGRR; kInvalidColour outside the selected bitmap.
PackedColour ReadPixel(DrawContext context, std::int32_t x, std::int32_t y);

// Reads rows 0..rows-1 of the 256 x 768 canvas bitmap selected in context into out, which holds
// the whole canvas: row y's 256 values (0x00BBGGRR, the values ReadPixel gives) start at
// out[y * 256]; the rows below may be overwritten. The bitmap is briefly deselected and selected
// back. False when the block read is not possible.
bool ReadCanvasRows(DrawContext context, Bitmap canvas, std::int32_t rows, PackedColour* out);

}  // namespace platform
