// The off-screen bitmap in which message text is drawn, one pixel per grid cell.
#pragma once

#include <cstdint>

#include "platform/handles.h"

constexpr std::int32_t kTextCanvasWidth = 256;
constexpr std::int32_t kTextCanvasHeight = 768;

struct TextCanvas {
    platform::DrawContext memoryContext{};  // compatible with the screen
    platform::Bitmap bitmap{};              // 256 x 768, the display's pixel format
    platform::DrawObject previousBitmap{};  // put back at release
};

// Present only between CreateTextCanvas and ReleaseTextCanvas.
extern TextCanvas textCanvas;

void CreateTextCanvas();
void ReleaseTextCanvas();
