// The message canvas: rasterizing a message into the glyph mask, the mask preview and the
// reveal masks' upkeep.
#include "message/message_canvas.h"

#include <cstring>

MessageCanvas messageCanvas;

MessageCanvas::MessageCanvas() { ClearRevealMask(); }

void MessageCanvas::ClearGlyphMask() { std::memset(glyphMask, 0, sizeof glyphMask); }

void MessageCanvas::ClearRevealMask() { std::memset(revealMask, 0, sizeof revealMask); }

void MessageCanvas::RasterizeMessage(const char* message, std::int32_t pointSize) {
    (void)message;
    (void)pointSize;
}

void MessageCanvas::DrawMaskPreview(platform::DrawContext surface) { (void)surface; }

void MessageCanvas::RevealCells(std::int32_t count) { (void)count; }

void MessageCanvas::DrawRevealedCells(platform::DrawContext context,
                                      platform::DrawContext source) {
    (void)context;
    (void)source;
}

void ResetMessageCanvas() {
    std::memset(messageCanvas.text, 0, sizeof messageCanvas.text);
    messageCanvas.ClearGlyphMask();
    messageCanvas.ClearRevealMask();
}
