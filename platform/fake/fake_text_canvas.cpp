// Fake text canvas service: a single canvas picture that fills, scripted text and pixel reads
// act on, whatever context they are given.
#include <algorithm>

#include "platform/fake/fake.h"
#include "platform/text_canvas.h"

namespace fake {

namespace {
// Keeps one row-major pixel array and a set of counters behind the platform's canvas calls. Writes
// first go through Materialize, which turns a canvas that is only marked blank into real black
// pixels; reads test blank before touching the array, so leftovers from an earlier canvas stay
// hidden. Drawn text does not shape the picture: the scripted inkPicture does, clipped to the
// given area and the canvas.
TextCanvasState state;

// Both bounds matter to the index y * kCanvasWidth + x: at a width of 256, x = 256 on row 0 would
// land on the first pixel of row 1.
bool InCanvas(std::int32_t x, std::int32_t y) {
    return x >= 0 && x < kCanvasWidth && y >= 0 && y < kCanvasHeight;
}

// The black canvas made real before its first write.
void Materialize() {
    // Clearing blank without filling the array would expose old pixels, or index an empty array on
    // first use.
    if (state.blank) {
        state.pixels.assign(static_cast<std::size_t>(kCanvasWidth * kCanvasHeight), 0u);
        state.blank = false;
    }
}

// Does no bounds check of its own; the caller must have made sure that the point is inside the
// canvas.
platform::PackedColour PixelAt(std::int32_t x, std::int32_t y) {
    return state.blank ? 0u : state.pixels[static_cast<std::size_t>(y * kCanvasWidth + x)];
}
}  // namespace

TextCanvasState& TextCanvas() { return state; }

void SetCanvasPixel(std::int32_t x, std::int32_t y, platform::PackedColour colour) {
    // A point outside is ignored and leaves a blank canvas blank.
    if (InCanvas(x, y)) {
        Materialize();
        state.pixels[static_cast<std::size_t>(y * kCanvasWidth + x)] = colour;
    }
}

void ResetTextCanvas() {
    // The pixel storage is kept for the next test; blank hides what it holds.
    std::vector<platform::PackedColour> storage = std::move(state.pixels);
    // The storage has to be moved out first, since this assignment replaces the vector; it also
    // sets blank again.
    state = TextCanvasState{};
    state.pixels = std::move(storage);
}

}  // namespace fake

namespace platform {

DrawContext AcquireScreenContext() {
    fake::Record("AcquireScreenContext()");
    // Paired with the release below, so a count above 0 at the end means a context is still held.
    ++fake::TextCanvas().screenContextsHeld;
    return fake::kScreenContext;
}

void ReleaseScreenContext(DrawContext) {
    fake::Record("ReleaseScreenContext()");
    --fake::TextCanvas().screenContextsHeld;
}

std::int32_t VerticalDotsPerInch(DrawContext) { return fake::TextCanvas().dotsPerInch; }

Bitmap CreateCompatibleCanvas(DrawContext, std::int32_t width, std::int32_t height) {
    fake::Record([&] {
        return "CreateCompatibleCanvas(" + std::to_string(width) + "," + std::to_string(height) +
               ")";
    });
    fake::TextCanvasState& canvas = fake::TextCanvas();
    ++canvas.canvasesCreated;
    // Every bitmap handle stands for the same pixels, so creating another canvas also blanks what
    // was drawn for the previous one.
    canvas.blank = true;
    return static_cast<Bitmap>(0x7000 + canvas.canvasesCreated);
}

Font CreateMessageFont(std::int32_t height, std::int32_t weight, const char* faceName) {
    fake::Record([&] {
        return "CreateMessageFont(" + std::to_string(height) + "," + std::to_string(weight) + "," +
               faceName + ")";
    });
    fake::TextCanvasState& canvas = fake::TextCanvas();
    // Counted even when not recording, so handles run 0x8001, 0x8002 and so on either way.
    ++canvas.fontCount;
    if (fake::Recording()) {
        canvas.fontsCreated.push_back({height, weight, faceName});
    }
    return static_cast<Font>(0x8000 + canvas.fontCount);
}

Font SelectFont(DrawContext, Font font) {
    fake::Record(
        [&] { return "SelectFont(" + std::to_string(static_cast<std::uintptr_t>(font)) + ")"; });
    // The caller gets the earlier font back to restore it later; before any selection that is an
    // empty Font.
    Font previous = fake::TextCanvas().selectedFont;
    fake::TextCanvas().selectedFont = font;
    return previous;
}

void DeleteFont(Font font) {
    fake::Record(
        [&] { return "DeleteFont(" + std::to_string(static_cast<std::uintptr_t>(font)) + ")"; });
    // Only counted: a deleted font that is still selected stays in selectedFont.
    ++fake::TextCanvas().fontsDeleted;
}

void FillWhite(DrawContext, Rect area) {
    fake::Record([&] {
        return "FillWhite(" + std::to_string(area.right) + "," + std::to_string(area.bottom) + ")";
    });
    const std::int32_t left = std::max(area.left, 0);
    const std::int32_t right = std::min(area.right, fake::kCanvasWidth);
    const std::int32_t top = std::max(area.top, 0);
    const std::int32_t bottom = std::min(area.bottom, fake::kCanvasHeight);
    // Nothing is left after clipping, so a blank canvas need not be materialized. It also keeps
    // the fill count below positive.
    if (left >= right || top >= bottom) {
        return;
    }
    fake::Materialize();
    for (std::int32_t y = top; y < bottom; ++y) {
        // With a width of 256, row 2 and left 5 start at index 517.
        std::fill_n(fake::TextCanvas().pixels.begin() + y * fake::kCanvasWidth + left, right - left,
                    0xFFFFFFu);
    }
}

std::int32_t DrawWrappedText(DrawContext, const char* text, std::int32_t length, Rect area) {
    fake::Record([&] {
        return "DrawWrappedText(" + std::to_string(length) + "," + std::to_string(area.right) + ")";
    });
    fake::TextCanvasState& canvas = fake::TextCanvas();
    if (fake::Recording()) {
        canvas.textsDrawn.emplace_back(text, static_cast<std::size_t>(length));
    }
    canvas.lastTextArea = area;
    const std::int32_t rows = static_cast<std::int32_t>(canvas.inkPicture.size());
    for (std::int32_t row = 0; row < rows; ++row) {
        const std::string& line = canvas.inkPicture[static_cast<std::size_t>(row)];
        for (std::size_t column = 0; column < line.size(); ++column) {
            const std::int32_t x = canvas.inkLeft + static_cast<std::int32_t>(column);
            const std::int32_t y = canvas.inkTop + row;
            auto colour = canvas.inkColours.find(line[column]);
            // Only the area is tested here; SetCanvasPixel cuts off what lies outside the canvas.
            if (colour != canvas.inkColours.end() && x >= area.left && x < area.right &&
                y >= area.top && y < area.bottom) {
                fake::SetCanvasPixel(x, y, colour->second);
            }
        }
    }
    // Measured from the canvas top and unaffected by clipping: inkTop 4 with 3 rows gives 7.
    return canvas.textHeight >= 0 ? canvas.textHeight : canvas.inkTop + rows;
}

PackedColour ReadPixel(DrawContext, std::int32_t x, std::int32_t y) {
    fake::TextCanvasState& canvas = fake::TextCanvas();
    // Reads outside the canvas count too.
    ++canvas.pixelReads;
    if (x < 0 || x >= fake::kCanvasWidth || y < 0 || y >= fake::kCanvasHeight) {
        return kInvalidColour;
    }
    return fake::PixelAt(x, y);
}

bool ReadCanvasRows(DrawContext, Bitmap, std::int32_t rows, PackedColour* out) {
    fake::TextCanvasState& canvas = fake::TextCanvas();
    // More rows than the canvas has would run past the array. A refused read is not counted and
    // leaves out untouched; 0 rows succeeds and writes nothing.
    if (!canvas.blockReadWorks || rows < 0 || rows > fake::kCanvasHeight) {
        return false;
    }
    ++canvas.blockReads;
    // The caller's buffer must hold this many pixels: 10 rows of 256 need 2560.
    const std::int32_t count = rows * fake::kCanvasWidth;
    // The array may be empty or stale while blank is set, so black is written without reading it.
    if (canvas.blank) {
        std::fill_n(out, count, 0u);
    } else {
        std::copy_n(canvas.pixels.begin(), count, out);
    }
    return true;
}

}  // namespace platform
