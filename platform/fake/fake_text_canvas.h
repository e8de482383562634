// Scripted state of the fake text canvas service: one 256 x 768 canvas picture, the fonts made
// and selected, and a scripted text picture that drawing pastes into the canvas.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "message/text_canvas.h"
#include "platform/handles.h"

namespace fake {

constexpr std::int32_t kCanvasWidth = kTextCanvasWidth;
constexpr std::int32_t kCanvasHeight = kTextCanvasHeight;

struct TextCanvasState {
    std::int32_t dotsPerInch = 96;
    // The one canvas bitmap, row-major, 0x00BBGGRR; a new bitmap starts black. While blank is
    // set every pixel is black whatever pixels holds, so a reset or a new canvas costs nothing
    // until the first write.
    std::vector<platform::PackedColour> pixels;
    bool blank = true;
    std::int32_t canvasesCreated = 0;
    std::int32_t screenContextsHeld = 0;

    // Fonts: every creation, and what is selected now.
    struct FontRequest {
        std::int32_t height;
        std::int32_t weight;
        std::string faceName;
    };
    std::vector<FontRequest> fontsCreated;  // when recording
    std::int32_t fontCount = 0;
    std::int32_t fontsDeleted = 0;
    platform::Font selectedFont{};

    // DrawWrappedText pastes this picture with its top-left at (inkLeft, inkTop), clipped to
    // the rectangle and the canvas; each character maps through inkColours, unmapped characters
    // leave the pixel as it is. It returns textHeight, or inkTop + rows when that is negative.
    std::vector<std::string> inkPicture;
    std::int32_t inkLeft = 0;
    std::int32_t inkTop = 0;
    std::int32_t textHeight = -1;
    std::map<char, platform::PackedColour> inkColours = {
        {'#', 0x000000}, {'+', 0x5F5F5F}, {'-', 0x606060}, {'w', 0xFFFFFF}};
    std::vector<std::string> textsDrawn;  // the bytes each draw was given, when recording
    platform::Rect lastTextArea{};

    bool blockReadWorks = true;  // ReadCanvasRows answers false when not
    std::int64_t pixelReads = 0;
    std::int32_t blockReads = 0;
};

TextCanvasState& TextCanvas();

// Sets one canvas pixel (inside the canvas only).
void SetCanvasPixel(std::int32_t x, std::int32_t y, platform::PackedColour colour);

}  // namespace fake
