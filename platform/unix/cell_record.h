// What each cell of a saver window last showed, for a front end that paints its window again
// by itself (an exposure on X11, a buffer that lacks a frame's cells on Wayland): one record per
// cell, column by column, sized with the window so that drawing a frame only stores into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rain/cell_grid.h"
#include "render/glyph_sheet.h"

namespace unixshared {

// The cell of a terminal, which keeps the cells of scale 1.
constexpr std::int32_t kCell = kCellWidth;
static_assert(kCellWidth == kCellHeight && kSheetCell == kCellWidth, "square cells of blocks");

// The cell a window's front end draws in, in pixels: the grid's cells are the sheet's blocks.
inline std::int32_t CellPixels() {
    return cellGrid.cellWidth > 0 ? cellGrid.cellWidth : kCellWidth;
}

// What a cell shows: the block at (sx, sy) of a source (a front end's drawable or bitmap),
// black (no source), or unknown (drawn other than as a whole cell).
template <typename Source>
struct CellPicture {
    Source source{};
    std::int16_t sx = 0;
    std::int16_t sy = 0;
    bool known = true;
    bool pending = false;  // its fill waits for the frame's fill requests (X11)
};

template <typename Source>
class CellRecord {
public:
    using Cell = CellPicture<Source>;

    // Sizes the record for a window of width x height pixels; what the cells that stay showed
    // is kept, or every cell starts black.
    void Resize(std::int32_t width, std::int32_t height, bool keep) {
        const std::int32_t cell = CellPixels();
        const std::int32_t columns = width > 0 ? (width + cell - 1) / cell : 0;
        const std::int32_t rows = height > 0 ? (height + cell - 1) / cell : 0;
        std::vector<Cell> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
        for (std::int32_t c = 0; keep && c < columns && c < columns_; ++c) {
            for (std::int32_t r = 0; r < rows && r < rows_; ++r) {
                cells[Index(c, r, rows)] = cells_[Index(c, r, rows_)];
            }
        }
        cells_.swap(cells);
        columns_ = columns;
        rows_ = rows;
    }

    void Clear() { Resize(0, 0, false); }

    std::int32_t Columns() const { return columns_; }
    std::int32_t Rows() const { return rows_; }
    std::size_t Count() const { return cells_.size(); }

    // The cell at column c, row r; null outside the window.
    Cell* At(std::int32_t c, std::int32_t r) {
        return c >= 0 && r >= 0 && c < columns_ && r < rows_ ? &cells_[Index(c, r, rows_)]
                                                             : nullptr;
    }

    // The cell a block of the window is exactly; null when it is not one whole cell.
    Cell* WholeCell(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
        const std::int32_t cell = unixshared::CellPixels();
        if (width != cell || height != cell || x < 0 || y < 0 || x % cell != 0 || y % cell != 0) {
            return nullptr;
        }
        return At(x / cell, y / cell);
    }

private:
    static std::size_t Index(std::int32_t c, std::int32_t r, std::int32_t rows) {
        return static_cast<std::size_t>(c) * static_cast<std::size_t>(rows) +
               static_cast<std::size_t>(r);
    }

    std::vector<Cell> cells_;
    std::int32_t columns_ = 0;
    std::int32_t rows_ = 0;
};

}  // namespace unixshared
