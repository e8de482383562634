// The rain column automaton. Every R below is one NextRandom() call; the order of the calls
// decides the whole picture, so it follows the steps exactly.
#include "rain/rain_column.h"

#include <new>

#include "config/settings.h"
#include "platform/saver_host.h"
#include "rain/cell_grid.h"
#include "rain/random.h"

namespace {

constexpr std::int32_t kDirtySlack = 30;  // room for sweep marks beyond the last cell
constexpr CellValue kAboveTopEmitting = 127;

}  // namespace

RainColumn* rainColumns = nullptr;
std::int32_t rainColumnCount = 0;

std::int32_t CellLevel(CellValue value) { return value < 0 ? -1 : value / 32; }

RainColumn::~RainColumn() {
    delete[] cells;
    delete[] dirty;
}

void RainColumn::Init(std::int32_t rows) {
    capacity = rows + 1;
    cells = new (std::nothrow) CellValue[capacity];
    dirty = new (std::nothrow) std::uint8_t[capacity + kDirtySlack]();  // slack starts at 0
    if (cells == nullptr || dirty == nullptr) {
        // Without its arrays the column keeps no rows and is never stepped or drawn.
        delete[] cells;
        delete[] dirty;
        cells = nullptr;
        dirty = nullptr;
        capacity = 0;
    }
    emitting = NextRandom() & 1;
    phaseTicks = NextRandom() % 20 + 3;
    startDelay = NextRandom() % cellGrid.maxColumns;
    active = false;
    for (std::int32_t row = 0; row < capacity; ++row) {
        cells[row] = kEmptyCell;
        dirty[row] = 0;
    }
    highlightRow = 0;
    // At window creation visibleRows is still 0, so the first sweep wraps within 25 steps.
    highlightEnd = NextRandom() % 50 + cellGrid.visibleRows;
}

void RainColumn::Step() {
    if (!active) {
        if (--startDelay <= 0) {
            active = true;
        }
        return;
    }
    if (capacity == 0) {
        return;
    }
    // The window's clamp keeps visibleRows below capacity; the bound only guards the arrays.
    const std::int32_t rows =
        cellGrid.visibleRows < capacity - 1 ? cellGrid.visibleRows : capacity - 1;
    for (std::int32_t row = 0; row < rows; ++row) {
        dirty[row] = 0;
    }

    // Fade and grow. A skip after a level-3 change or a new glyph makes heads grow and fronts
    // travel one row per tick.
    CellValue prev = emitting == 1 ? kAboveTopEmitting : kEmptyCell;
    for (std::int32_t i = 0; i < rows; ++i) {
        const std::int32_t lp = CellLevel(prev);
        const std::int32_t lc = CellLevel(cells[i]);
        if (lc > lp) {
            cells[i] -= 32;
            dirty[i] = 1;
            if (lc == 3) {
                ++i;
            }
        } else if (lp >= 0 && lc < 0) {
            cells[i] = NextRandom() % kGlyphCount + 96;
            dirty[i] = 1;
            ++i;
        }
        // i <= rows here, and cells has rows + 1 entries at least.
        prev = cells[i];
    }

    if (--phaseTicks <= 0) {
        emitting = emitting ^ 1;
        if (emitting == 1) {
            phaseTicks = NextRandom() % ((settings.Density * 3) / 2) + 5;
        } else {
            phaseTicks = NextRandom() % (51 - settings.Density) + 10;
        }
    }

    const auto markSweep = [this] {
        if (highlightRow >= 0 && highlightRow < capacity) {
            dirty[highlightRow] = 1;
            dirty[highlightRow + 1] = 1;
            dirty[highlightRow + 8] = 1;
            dirty[highlightRow + 9] = 1;
        }
    };
    markSweep();  // the old position is redrawn plain
    highlightRow += 2;
    if (highlightRow >= highlightEnd) {
        highlightEnd = NextRandom() % 50 + cellGrid.visibleRows;
        highlightRow = 0;
    }
    markSweep();  // the new position is drawn highlighted
}

void RainColumn::Flicker() {
    const std::int32_t rows =
        cellGrid.visibleRows < capacity - 1 ? cellGrid.visibleRows : capacity - 1;
    std::int32_t pos = 0;
    for (std::int32_t n = 0; n < 19; ++n) {
        while (pos < rows && cells[pos] < 96) {
            ++pos;
        }
        if (pos >= rows) {
            return;
        }
        cells[pos] = NextRandom() % kGlyphCount + 96;
        dirty[pos] = 1;
        pos += NextRandom() % 10;
    }
}

void RainColumn::Reset(std::int32_t rows) {
    active = false;
    startDelay = NextRandom() % 20;
    highlightRow = NextRandom() % (rows > 0 ? rows : 1);
    const std::int32_t limit = rows < capacity ? rows : capacity;
    for (std::int32_t row = 0; row < limit; ++row) {
        cells[row] = kEmptyCell;
    }
}

bool RainColumn::IsHighlighted(std::int32_t row) const {
    return row == highlightRow || row == highlightRow + 1 || row == highlightRow + 8 ||
           row == highlightRow + 9;
}

void CreateRainColumns(platform::Window window) {
    if (cellGrid.maxColumns > 0) {
        rainColumns = new (std::nothrow) RainColumn[cellGrid.maxColumns];
    }
    rainColumnCount = rainColumns == nullptr ? 0 : cellGrid.maxColumns;
    for (std::int32_t column = 0; column < rainColumnCount; ++column) {
        rainColumns[column].Init(cellGrid.maxRows);
    }
    platform::StartWindowTimer(window, RainTimerId,
                               static_cast<std::uint32_t>(settings.GlyphrainSpeed) * 10u);
}

void ResetRainColumns() {
    delete[] rainColumns;
    rainColumns = nullptr;
    rainColumnCount = 0;
}
