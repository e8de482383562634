// One message rasterization on the fake canvas, with the canvas read in one block and pixel by
// pixel, over a default-sized grid and over the full 256 canvas columns.
#include <benchmark/benchmark.h>

#include <string>

#include "config/settings.h"
#include "message/message_canvas.h"
#include "message/text_canvas.h"
#include "platform/fake/fake.h"
#include "rain/cell_grid.h"

namespace {

void RasterizeMessageBench(benchmark::State& state) {
    const bool blockRead = state.range(0) != 0;
    const std::int32_t columns = static_cast<std::int32_t>(state.range(1));
    fake::Reset();
    fake::SetRecording(false);
    ResetMessageCanvas();
    ResetSettings();
    ResetCellGrid();
    cellGrid.cellWidth = cellGrid.cellHeight = 14;
    cellGrid.visibleColumns = columns;
    cellGrid.visibleRows = 55;
    CreateTextCanvas();
    // Four lines of 17-pixel text, in the shape a real face gives at 12 points.
    fake::TextCanvasState& canvas = fake::TextCanvas();
    canvas.blockReadWorks = blockRead;
    canvas.inkTop = 3;
    for (std::int32_t row = 0; row < 4 * 17; ++row) {
        std::string line(static_cast<std::size_t>(columns), '.');
        if (row % 17 < 12) {
            for (std::int32_t x = row % 3; x < columns; x += 3) {
                line[static_cast<std::size_t>(x)] = '#';
            }
        }
        canvas.inkPicture.push_back(line);
    }
    for (auto _ : state) {
        messageCanvas.RasterizeMessage("A MESSAGE OF FOUR LINES ON THE GRID", 12);
        benchmark::DoNotOptimize(messageCanvas.glyphMask);
    }
    ReleaseTextCanvas();
    fake::Reset();
}

BENCHMARK(RasterizeMessageBench)
    ->ArgNames({"block", "columns"})
    ->Args({1, 72})
    ->Args({0, 72})
    ->Args({1, 256})
    ->Args({0, 256})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
