// One column of rain: a small automaton over its cells, with dirty flags for the renderer,
// a trail/gap phase, a start delay and a sweeping highlight.
#pragma once

#include <cstdint>

#include "platform/handles.h"

// Negative: empty. Otherwise level * 32 + glyph, level 0..3 (3 brightest), glyph 0..25.
using CellValue = std::int32_t;

constexpr CellValue kEmptyCell = -1;
constexpr std::uint32_t RainTimerId = 0xDEADBEEF;
constexpr std::int32_t kGlyphCount = 26;

// -1 for an empty cell, else the brightness level 0..3.
std::int32_t CellLevel(CellValue value);

struct RainColumn {
    std::int32_t emitting = 0;      // 1: trail phase, new glyphs enter at the top
    std::int32_t phaseTicks = 0;    // active ticks left in this phase
    CellValue* cells = nullptr;     // capacity entries, row 0 at the top
    std::int32_t capacity = 0;      // rows given to Init plus one
    std::uint8_t* dirty = nullptr;  // capacity + 30 entries; the sweep may mark past the cells
    std::int32_t startDelay = 0;    // ticks before an inactive column becomes active
    bool active = false;
    std::int32_t highlightRow = 0;  // rows p, p+1, p+8 and p+9 are highlighted
    std::int32_t highlightEnd = 0;  // the sweep restarts at row 0 once it reaches this

    RainColumn() = default;
    RainColumn(const RainColumn&) = delete;
    RainColumn& operator=(const RainColumn&) = delete;
    ~RainColumn();

    void Init(std::int32_t rows);
    void Step();
    void Flicker();
    void Reset(std::int32_t rows);

    bool IsHighlighted(std::int32_t row) const;
};

// maxColumns columns in screen order; created once per saver window, never freed while the
// process runs. rainColumnCount is 0 when they could not be allocated.
extern RainColumn* rainColumns;
extern std::int32_t rainColumnCount;

// Builds rainColumns for the cell grid and starts the frame timer on the window.
void CreateRainColumns(platform::Window window);

// Frees rainColumns and returns to the start-up state, for tests.
void ResetRainColumns();
