// Arbitrary message text and canvas picture through the message cycle's change of message: a
// 64-byte slot with or without a NUL, any grid width (past the 256-column masks), font size and
// face name, and any ink the text canvas shows, in any place and height. The glyph mask must be
// the reference scan of the canvas, nothing may be written outside the masks, the reveal mask
// must change only in the cells the reveal stream picks, and only revealed ink inside the masks
// and the visible grid may be drawn.
//
// Input: 12 bytes of grid, font, speed and picture placement, 32 bytes of face name, 64 bytes
// of slot, then the picture: a width byte and 2 bits per pixel, its rows repeated 1 to 8
// times.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/core_reset.h"
#include "config/settings.h"
#include "message/message_canvas.h"
#include "message/message_cycle.h"
#include "message/text_canvas.h"
#include "platform/fake/fake.h"
#include "rain/cell_grid.h"
#include "rain/random.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz::Check;
using fuzz::Input;

constexpr std::uint8_t kUnrevealed = 2;  // never written by the system, which writes 0 and 1
constexpr std::uint8_t kStale = 3;

// The scan over the canvas as the rasterizer must make it: ink below 0x606060, the first ink row
// keeps its place, each later ink row follows on the next mask row, each blank run after ink
// becomes one empty row; cells past column 255, canvas row 767 or mask row 255 are dropped.
// The harness's own loops are left out of the coverage: they only cost time.
__attribute__((no_sanitize("coverage"))) void ReferenceScan(std::int32_t columns,
                                                            std::int32_t height,
                                                            std::vector<std::uint8_t>* mask) {
    mask->assign(kMaskCells, 0);
    const std::vector<platform::PackedColour>& pixels = fake::TextCanvas().pixels;
    const std::int32_t width = std::min(columns, 256);
    const std::int32_t rows = std::clamp(height, 0, 768);
    std::int32_t out = 0;
    bool previousBlank = true;
    bool inkFound = false;
    for (std::int32_t y = 0; y < rows; ++y) {
        bool blank = true;
        for (std::int32_t x = 0; x < width; ++x) {
            if (pixels[static_cast<std::size_t>(y * 256 + x)] < 0x606060) {
                if (!inkFound) {
                    inkFound = true;
                    out = y;
                }
                blank = false;
                if (out < 256) {
                    (*mask)[static_cast<std::size_t>(x * 256 + out)] = 1;
                }
            }
        }
        if (!blank || !previousBlank) {
            ++out;
        }
        previousBlank = blank;
    }
}

// The picture: 2 bits a pixel (ink, grey ink, grey background, white), rows of width pixels,
// each shown repeat times, so that a short input covers a tall canvas.
__attribute__((no_sanitize("coverage"))) void BuildPicture(Input* in, std::size_t width,
                                                           std::size_t repeat,
                                                           std::vector<std::string>* picture) {
    static const char kPixels[] = {'#', '+', '-', 'w'};
    picture->clear();
    std::string line;
    while (in->size > 0 && picture->size() < 1000) {
        const std::uint8_t b = in->Byte();
        for (int shift = 0; shift < 8; shift += 2) {
            line.push_back(kPixels[(b >> shift) & 3]);
            if (line.size() == width) {
                picture->insert(picture->end(), repeat, line);
                line.clear();
            }
        }
    }
    if (!line.empty()) {
        picture->insert(picture->end(), repeat, line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A run touches most of the core; its reset costs little beside the rasterization.
    fake::Reset();
    ResetCore();
    fake::SetRecording(false);          // the log is not looked at, and would grow across runs
    fake::System().tickCount = 0x1357;  // seeds both random streams alike in every run
    CreateTextCanvas();
    Input in{data, size};
    const std::uint8_t c0 = in.Byte();
    const std::uint8_t c1 = in.Byte();
    const std::int32_t columns = 1 + (c0 | c1 << 8) % 600;
    const std::int32_t rows = 1 + in.Byte() % 16;
    cellGrid = CellGrid{14, 14, columns + 1, rows + 1, columns, rows};
    settings.FontSize = static_cast<std::int8_t>(in.Byte());
    settings.FontBold = in.Byte() & 1;
    const std::uint8_t flags = in.Byte();
    const std::uint8_t s0 = in.Byte();
    const std::uint8_t s1 = in.Byte();
    settings.MessageSpeed = 50 + (s0 | s1 << 8) % 451;
    settings.Randomize = 0;
    fake::TextCanvasState& canvas = fake::TextCanvas();
    canvas.blockReadWorks = (flags & 1) != 0;
    canvas.inkLeft = static_cast<std::int8_t>(in.Byte()) * 3;
    canvas.inkTop = static_cast<std::int8_t>(in.Byte()) * 4;
    const std::uint8_t h0 = in.Byte();
    const std::uint8_t h1 = in.Byte();
    canvas.textHeight = static_cast<std::int16_t>(h0 | h1 << 8);
    in.Bytes(settings.FontName, sizeof settings.FontName);  // not necessarily terminated
    in.Bytes(messageList.texts[0], kMessageSlotSize);       // nor is the slot
    messageList.count = 1;

    const std::size_t pictureWidth = 1 + in.Byte() % 255 + (flags & 2 ? 256 : 0);
    BuildPicture(&in, pictureWidth, 1 + ((flags >> 2) & 7), &canvas.inkPicture);
    const std::int32_t height =
        canvas.textHeight >= 0
            ? canvas.textHeight
            : canvas.inkTop + static_cast<std::int32_t>(canvas.inkPicture.size());

    // The next frame of the cycle changes the message.
    const std::int32_t period = MessagePeriod(settings.MessageSpeed);
    messageCycle = MessageCycle{period - 1, true, -1};
    std::memset(messageCanvas.text, 0xAA, sizeof messageCanvas.text);
    std::memset(messageCanvas.glyphMask, kStale, sizeof messageCanvas.glyphMask);
    std::memset(messageCanvas.revealMask, kUnrevealed, sizeof messageCanvas.revealMask);
    RandomStream reveal = RevealRandomStream();
    const std::int64_t drawsBefore = fake::Frame().drawCalls;

    AdvanceMessageCycle(fake::kWindowContext);

    // The text: a start of the slot up to its NUL, the rest zero; all of it when it has at most
    // 63 bytes, and at least 63 bytes (63 whole characters) of a longer one.
    const void* nul = std::memchr(messageList.texts[0], 0, kMessageSlotSize - 1);
    const std::size_t length =
        nul == nullptr
            ? kMessageSlotSize - 1
            : static_cast<std::size_t>(static_cast<const char*>(nul) - messageList.texts[0]);
    const void* end = std::memchr(messageCanvas.text, 0, sizeof messageCanvas.text);
    Check(end != nullptr);
    const auto kept = static_cast<std::size_t>(static_cast<const char*>(end) - messageCanvas.text);
    Check(kept <= length && (length <= 63 ? kept == length : kept >= 63));
    Check(std::memcmp(messageCanvas.text, messageList.texts[0], kept) == 0);
    for (std::size_t i = kept; i < sizeof messageCanvas.text; ++i) {
        Check(messageCanvas.text[i] == '\0');
    }

    std::vector<std::uint8_t> mask;
    ReferenceScan(columns, height, &mask);
    Check(std::memcmp(messageCanvas.glyphMask, mask.data(), mask.size()) == 0);

    std::vector<std::uint8_t> revealed(kMaskCells, kUnrevealed);
    for (std::int32_t i = RevealCount(settings.MessageSpeed); i > 0; --i) {
        revealed[static_cast<std::size_t>(reveal.Next() & 0xFFFF)] = 1;
    }
    Check(std::memcmp(messageCanvas.revealMask, revealed.data(), revealed.size()) == 0);

    std::int64_t drawable = 0;
    for (std::int32_t x = 0; x < std::min(columns, 256); ++x) {
        for (std::int32_t y = 0; y < std::min(rows, 256); ++y) {
            drawable += mask[static_cast<std::size_t>(x * 256 + y)];  // every cell is revealed
        }
    }
    Check(fake::Frame().drawCalls - drawsBefore == drawable);
    Check(canvas.screenContextsHeld == 0 && canvas.fontCount == canvas.fontsDeleted);
    return 0;
}
