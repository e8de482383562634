// The screen's division into square cells, 14 pixels at a scale of 1, fixed at start-up and
// scaled for the saver window's display, and its visible extent.
#pragma once

#include <cstdint>

// The size of a cell at a scale of 1, in pixels; a terminal's cells keep it.
constexpr std::int32_t kCellWidth = 14;
constexpr std::int32_t kCellHeight = 14;
// The largest cell, at a scale of 4.
constexpr std::int32_t kMaxCell = 4 * kCellWidth;

struct CellGrid {
    std::int32_t cellWidth = 0;
    std::int32_t cellHeight = 0;
    std::int32_t maxColumns = 0;
    std::int32_t maxRows = 0;
    std::int32_t visibleColumns = 0;  // 0 until the saver window gets its first size
    std::int32_t visibleRows = 0;
    std::int32_t screenWidth = 0;  // the screen the maxima were fixed from
    std::int32_t screenHeight = 0;
};

extern CellGrid cellGrid;

// Back to the start-up state (all zero), for tests.
void ResetCellGrid();
