// One RenderFrame over a 1920 x 1080 screen's grid on the fake backend with recording off,
// with the rain alone and with a message being revealed and drawn on top.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "app/startup.h"
#include "config/settings.h"
#include "message/message_canvas.h"
#include "message/message_cycle.h"
#include "message/text_canvas.h"
#include "platform/fake/fake.h"
#include "rain/cell_grid.h"
#include "rain/rain_column.h"
#include "rain/random.h"
#include "render/frame_renderer.h"
#include "render/glyph_sheet.h"

namespace {

void RenderFrameBench(benchmark::State& state) {
    const bool withMessage = state.range(0) != 0;
    fake::Reset();
    fake::SetRecording(false);
    ResetSettings();
    ResetCellGrid();
    ResetRandomStreams();
    ResetRainColumns();
    ResetGlyphSheet();
    ResetMessageCycle();
    ResetMessageCanvas();
    fake::System().screen = platform::Size{1920, 1080};
    FixCellGrid();
    CreateRainColumns(fake::kSaverWindow);
    // As the full-screen window's size sets it: a strip of one cell stays unused at each edge.
    cellGrid.visibleColumns = std::min(1920 / 14, cellGrid.maxColumns - 1);
    cellGrid.visibleRows = std::min(1080 / 14, cellGrid.maxRows - 1);
    glyphSheet.memoryContext = static_cast<platform::DrawContext>(0x5000);
    glyphSheet.palette = static_cast<platform::Palette>(0x3000);
    if (withMessage) {
        CreateTextCanvas();
        fake::TextCanvasState& canvas = fake::TextCanvas();
        canvas.inkTop = 3;
        for (std::int32_t row = 0; row < 2 * 17; ++row) {
            std::string line(256, '.');
            for (std::int32_t x = row % 3; x < 200 && row % 17 < 12; x += 3) {
                line[static_cast<std::size_t>(x)] = '#';
            }
            canvas.inkPicture.push_back(line);
        }
        std::strcpy(messageList.texts[0], "THE RAIN IS FALLING");
        messageList.count = 1;
    }
    // Past the start delays, so every column is active and the message is being revealed.
    for (std::int32_t frame = 0; frame < 200; ++frame) {
        RenderFrame(fake::kSaverWindow);
    }
    const std::int64_t before = fake::Frame().drawCalls;
    for (auto _ : state) {
        RenderFrame(fake::kSaverWindow);
    }
    state.counters["draws/frame"] =
        benchmark::Counter(static_cast<double>(fake::Frame().drawCalls - before) /
                           static_cast<double>(state.iterations()));
    if (withMessage) {
        ReleaseTextCanvas();
    }
    ResetRainColumns();
    fake::Reset();
}

BENCHMARK(RenderFrameBench)->ArgName("message")->Arg(0)->Arg(1);

}  // namespace
