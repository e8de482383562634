// Creation and release of the text canvas on the screen's context.
#include "message/text_canvas.h"

#include "platform/sheet.h"
#include "platform/text_canvas.h"

TextCanvas textCanvas;

void CreateTextCanvas() {
    const platform::DrawContext screen = platform::AcquireScreenContext();
    textCanvas.memoryContext = platform::CreateMemoryContext(screen);
    // Compatible with the screen, not the memory context, so it has the display's pixel format
    // and anti-aliased grey survives.
    textCanvas.bitmap =
        platform::CreateCompatibleCanvas(screen, kTextCanvasWidth, kTextCanvasHeight);
    textCanvas.previousBitmap = platform::SelectBitmap(textCanvas.memoryContext, textCanvas.bitmap);
    platform::ReleaseScreenContext(screen);
}

void ReleaseTextCanvas() {
    platform::SelectObjectBack(textCanvas.memoryContext, textCanvas.previousBitmap);
    platform::DeleteBitmap(textCanvas.bitmap);
    platform::DeleteMemoryContext(textCanvas.memoryContext);
    textCanvas = TextCanvas{};
}
