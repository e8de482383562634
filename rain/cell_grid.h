// The screen's division into 14 x 14 pixel cells, fixed at start-up, and its visible extent.
#pragma once

#include <cstdint>

// The size of every cell, in pixels; a backend that keeps a picture per cell uses these too.
constexpr std::int32_t kCellWidth = 14;
constexpr std::int32_t kCellHeight = 14;

struct CellGrid {
    std::int32_t cellWidth = 0;
    std::int32_t cellHeight = 0;
    std::int32_t maxColumns = 0;
    std::int32_t maxRows = 0;
    std::int32_t visibleColumns = 0;  // 0 until the saver window gets its first size
    std::int32_t visibleRows = 0;
};

extern CellGrid cellGrid;

// Back to the start-up state (all zero), for tests.
void ResetCellGrid();
