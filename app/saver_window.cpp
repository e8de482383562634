// The saver window's handlers: what creation, size changes, ticks and destruction do, and the
// input that ends the saver through a queued, password-checked close request.
#include "app/saver_window.h"

#include <cstdint>

#include "app/saver.h"
#include "app/startup.h"
#include "app/texts.h"
#include "config/settings.h"
#include "platform/saver_host.h"
#include "platform/system.h"
#include "rain/cell_grid.h"
#include "rain/rain_column.h"
#include "render/frame_renderer.h"
#include "render/glyph_sheet.h"

SaverInput saverInput;

void ResetSaverInput() {
    saverInput = SaverInput{};
    saverOwner = platform::Window{};
}

namespace {

void RequestClose(platform::Window window) {
    platform::PostCloseRequest(platform::IsNone(saverOwner) ? window : saverOwner);
}

void StartScaled(platform::Window window, std::int32_t dpi) {
    // The cells follow the display before the sheet and the columns are made for them.
    ScaleCellGrid(CellSizeFor(settings.GlyphSize, dpi));
    OpenGlyphSheet(instanceHandle, window);
    CreateRainColumns(window);
    platform::HideCursor();
}

}  // namespace

void StartSaverWindow(platform::Window window) {
    StartScaled(window, platform::DisplayDpi(window));
}

bool RescaleSaverWindow(platform::Window window, std::int32_t dpi, std::int32_t width,
                        std::int32_t height) {
    if (dpi <= 0) {
        dpi = platform::DisplayDpi(window);
    }
    const bool sameGrid = CellSizeFor(settings.GlyphSize, dpi) == cellGrid.cellWidth &&
                          width <= cellGrid.screenWidth && height <= cellGrid.screenHeight;
    if (sameGrid || width <= 0 || height <= 0) {
        ResizeSaverWindow(width, height);
        return false;
    }
    // The columns were sized for the old grid: they go with the old rain, as on a fresh start.
    platform::StopWindowTimer(window, RainTimerId);
    CloseGlyphSheet();
    ResetRainColumns();
    FixCellGridFor(platform::Size{width, height});
    StartScaled(window, dpi);
    ResizeSaverWindow(width, height);
    return true;
}

void TickSaverWindow(platform::Window window) { RenderFrame(window); }

void ResizeSaverWindow(std::int32_t width, std::int32_t height) {
    std::int32_t columns = width / cellGrid.cellWidth + 1;
    std::int32_t rows = height / cellGrid.cellHeight + 1;
    if (rows <= 0 || rows >= cellGrid.maxRows) {
        rows = cellGrid.maxRows - 1;
    }
    if (columns <= 0 || columns >= cellGrid.maxColumns) {
        columns = cellGrid.maxColumns - 1;
    }
    cellGrid.visibleColumns = columns;
    cellGrid.visibleRows = rows;
    // Only columns that exist are reset: none when they could not be allocated, and never an
    // index below 0 on a screen narrower than one cell.
    const std::int32_t last =
        (cellGrid.maxColumns < rainColumnCount ? cellGrid.maxColumns : rainColumnCount) - 1;
    for (std::int32_t i = columns < 0 ? 0 : columns; i <= last; ++i) {
        rainColumns[i].Reset(rows);
    }
}

void StopSaverWindow(platform::Window window) {
    platform::StopWindowTimer(window, RainTimerId);
    CloseGlyphSheet();
    platform::PostQuit(0);
}

void SaverKeyPressed(platform::Window window) { RequestClose(window); }

void SaverButtonPressed(platform::Window window) {
    const platform::Point pressed = platform::CursorPosition();
    platform::MoveCursor({pressed.x + 1, pressed.y + 1});
    const platform::Point moved = platform::CursorPosition();
    // Only a move refused in both coordinates (the bottom-right corner) sends the cursor left.
    const bool refused = moved.x != pressed.x + 1 && moved.y != pressed.y + 1;
    platform::MoveCursor({refused ? pressed.x - 1 : pressed.x + 1, pressed.y - 1});
    RequestClose(window);
}

void SaverWindowShown(platform::Window) {
    if (!saverInput.startCursorKnown) {
        saverInput.startCursorPos = platform::CursorPosition();
        saverInput.startCursorKnown = true;
    }
}

void SaverCursorMoved(platform::Window window) {
    // Always the system's cursor position: the message's coordinates are client-relative and
    // may be stale.
    const platform::Point now = platform::CursorPosition();
    if (!saverInput.startCursorKnown) {
        saverInput.startCursorPos = now;
        saverInput.startCursorKnown = true;
        return;
    }
    const std::int64_t dx = std::int64_t{now.x} - saverInput.startCursorPos.x;
    const std::int64_t dy = std::int64_t{now.y} - saverInput.startCursorPos.y;
    if ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) > 3) {
        RequestClose(window);
    }
}

void SaverActivationChanged(platform::Window window, std::uint32_t wParam) {
    if (wParam == 0) {
        SaverCursorMoved(window);
    }
}

void SaverCloseRequested(platform::Window window) {
    if (!platform::IsNone(saverOwner)) {
        // Only the owner ends the saver, on every monitor at once.
        platform::PostCloseRequest(saverOwner);
        return;
    }
    if (VerifySaverPassword(window) != 0) {
        platform::DestroySaverWindow(window);
    }
}

std::int32_t VerifySaverPassword(platform::Window window) {
    if ((platform::SystemVersion() & 0x80000000u) == 0) {
        return 1;  // the NT family checks the password itself once the saver has gone
    }
    return CallSystemEntry(kPasswordVerifyLibrary, kPasswordVerifyEntry,
                           [window](platform::LibraryEntry entry) {
                               return platform::CallPasswordVerify(entry, window);
                           });
}
