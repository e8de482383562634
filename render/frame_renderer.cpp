// The frame renderer. The order of work is fixed (column by column, flicker then step then that
// column's drawing, the message cycle last), since every random draw comes from one stream.
#include "render/frame_renderer.h"

#include "message/message_cycle.h"
#include "platform/frame.h"
#include "platform/saver_host.h"
#include "rain/cell_grid.h"
#include "rain/rain_column.h"
#include "render/glyph_sheet.h"

namespace {

void DrawDirtyRows(const RainColumn& column, std::int32_t c, std::int32_t rows,
                   platform::DrawContext context) {
    const std::int32_t x = c * cellGrid.cellWidth;
    for (std::int32_t r = 0; r < rows; ++r) {
        if (column.dirty[r] == 0) {
            continue;
        }
        const CellValue v = column.cells[r];
        const std::int32_t y = r * cellGrid.cellHeight;
        if (v < 0) {
            // The highlight shows only on glyphs: an empty cell is blanked even under it.
            platform::BlankCell(context, platform::Rect{x, y, (c + 1) * cellGrid.cellWidth,
                                                        (r + 1) * cellGrid.cellHeight});
            continue;
        }
        const std::int32_t cell = glyphSheet.cell;
        const std::int32_t sy = cell * (column.IsHighlighted(r) ? kHighlightBand : v / 32);
        platform::CopyBlock(context, x, y, cell, cell, glyphSheet.memoryContext, cell * (v & 31),
                            sy);
    }
}

}  // namespace

void RenderFrame(platform::Window window) {
    const platform::DrawContext context = platform::AcquireWindowContext(window);
    SelectSheetPalette(context, glyphSheet.palette);
    platform::SetBackgroundBlack(context);

    // The window's clamp keeps the extent inside the columns and their arrays; the bounds here
    // only guard against columns that could not be allocated.
    const std::int32_t columns =
        cellGrid.visibleColumns < rainColumnCount ? cellGrid.visibleColumns : rainColumnCount;
    for (std::int32_t c = 0; c < columns; ++c) {
        RainColumn& column = rainColumns[c];
        column.Flicker();
        column.Step();
        const std::int32_t rows =
            cellGrid.visibleRows < column.capacity ? cellGrid.visibleRows : column.capacity;
        DrawDirtyRows(column, c, rows, context);
    }

    AdvanceMessageCycle(context);
    platform::ReleaseWindowContext(window, context);
}
