// The way back to start-up state that every unit test and every fuzz input takes: the fake
// backend and the whole core, after a message has been drawn on the canvas.
#include <benchmark/benchmark.h>

#include "app/core_reset.h"
#include "message/message_canvas.h"
#include "message/text_canvas.h"
#include "platform/fake/fake.h"
#include "rain/cell_grid.h"

namespace {

void ResetBench(benchmark::State& state) {
    fake::Reset();
    ResetCore();
    cellGrid.visibleColumns = 72;
    CreateTextCanvas();
    fake::TextCanvas().inkPicture = {"##", "##"};
    messageCanvas.RasterizeMessage("A MESSAGE", 12);  // the canvas has been written
    ReleaseTextCanvas();
    for (auto _ : state) {
        fake::Reset();
        ResetCore();
        benchmark::ClobberMemory();
    }
}

BENCHMARK(ResetBench)->Unit(benchmark::kMicrosecond);

}  // namespace
