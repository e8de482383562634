// Terminal backend of platform/saver_host.h and platform/frame.h: the terminal is the saver's
// window, one grid cell per character cell. The loop (event_loop.h) waits on the keyboard, the
// terminal taking a frame's rest, the frame timer and the signals; a frame's blanks and glyph
// copies land in the cell encoder, sent at its end.
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "app/saver_window.h"
#include "app/startup.h"
#include "platform/frame.h"
#include "platform/saver_host.h"
#include "platform/terminal/terminal_tty.h"
#include "platform/unix/cell_record.h"
#include "platform/unix/event_loop.h"
#include "platform/unix/translation.h"
#include "rain/rain_column.h"
#include "render/glyph_sheet.h"

namespace {

constexpr auto kTerminalWindow = static_cast<platform::Window>(1);
constexpr std::uintptr_t kTerminalContext = 1;

struct TerminalHost {
    bool alive = false;
};

TerminalHost host;

// The grid for the terminal's present size, within the run's largest; false when the size
// cannot be read.
bool TerminalGrid(int* columns, int* rows) {
    int largestColumns = 0;
    int largestRows = 0;
    if (!terminal::TerminalSize(columns, rows)) {
        return false;
    }
    terminal::LargestGrid(&largestColumns, &largestRows);
    *columns = std::min(*columns, largestColumns);
    *rows = std::min(*rows, largestRows);
    return true;
}

// A terminal grown beyond the grid the rain was built for: the grid is fixed again from its
// size and the rain starts afresh on it, as on a screen of that size, so that the new part gets
// rain too. What was drawn goes with the old rain.
void StartRainAfresh() {
    ResetRainColumns();
    FixCellGrid();
    CreateRainColumns(kTerminalWindow);
    terminal::CellScreen& screen = terminal::Screen();
    for (int row = 0; row < screen.Rows(); ++row) {
        for (int column = 0; column < screen.Columns(); ++column) {
            screen.Blank(column, row);
        }
    }
}

// The core counts in pixels of 14 x 14 cells: a terminal of c x r characters is the window
// whose last pixel ends inside cell c - 1, r - 1.
void ResizeToTerminal() {
    int columns = 0;
    int rows = 0;
    if (terminal::TerminalSize(&columns, &rows) && terminal::GrowLargestGrid(columns, rows)) {
        StartRainAfresh();
    }
    if (!TerminalGrid(&columns, &rows)) {
        return;
    }
    terminal::Screen().Resize(columns, rows);
    const terminal::CellScreen& screen = terminal::Screen();
    ResizeSaverWindow(screen.Columns() * unixshared::kCell - 1,
                      screen.Rows() * unixshared::kCell - 1);
}

// A stop (SIGTSTP) gives the terminal back first, as an ending does. SIGSTOP stops even a
// group no shell controls, where the kernel would drop a SIGTSTP: whoever sent it continues it.
// A run already ending (an end signal came with it) just ends.
void Stop() {
    if (!host.alive) {
        return;
    }
    terminal::LeaveSaverScreen();
    raise(SIGSTOP);
}

// Continued (SIGCONT): the terminal is taken again and every cell the core drew is written, at
// its size now: a resize while stopped went to the job in the foreground then. A terminal that
// will not be taken back is gone for the saver, as on SIGHUP.
void Continue() {
    if (!host.alive) {
        return;
    }
    if (!terminal::EnterSaverScreen()) {
        platform::DestroySaverWindow(kTerminalWindow);
        return;
    }
    // Its size itself, not the grid's: one grown beyond the largest grid gets a larger one.
    int columns = 0;
    int rows = 0;
    if (terminal::TerminalSize(&columns, &rows) &&
        (columns != terminal::Screen().Columns() || rows != terminal::Screen().Rows())) {
        ResizeToTerminal();
    }
    // Even where it never gave the terminal up (stopped by the terminal for reading from the
    // background), another job may have written over it since.
    terminal::Screen().Invalidate();
    terminal::FlushScreen();
}

void SignalCaught(void*, int signal) {
    switch (signal) {
    case SIGWINCH:
        ResizeToTerminal();
        break;
    case SIGTSTP:
        Stop();
        break;
    case SIGCONT:
        Continue();
        break;
    default:
        platform::DestroySaverWindow(kTerminalWindow);  // SIGTERM, SIGINT, SIGHUP, SIGQUIT
        break;
    }
}

void ReadInput() {
    char bytes[256];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
        // Keys and the terminal's mouse button reports alike.
        SaverKeyPressed(kTerminalWindow);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        platform::DestroySaverWindow(kTerminalWindow);  // the terminal has closed (EOF or EIO)
    }
}

void InputReady(unixshared::LoopSource&, short revents) {
    if ((revents & POLLIN) != 0) {
        ReadInput();
    } else if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        platform::DestroySaverWindow(kTerminalWindow);  // the terminal has closed
    }
}

// While the terminal has not taken all of a frame, the rest goes as soon as it can.
bool WatchOutput(unixshared::LoopSource& source) {
    source.fd = terminal::PendingOutput();
    return true;
}

void OutputReady(unixshared::LoopSource&, short revents) {
    if ((revents & POLLOUT) != 0) {
        terminal::FlushScreen();
    }
}

void Tick(void*) { TickSaverWindow(kTerminalWindow); }

void CloseRequested(void*) { SaverCloseRequested(kTerminalWindow); }

void RunLoop() {
    unixshared::LoopSource sources[2];
    sources[0].fd = STDIN_FILENO;
    sources[0].ready = InputReady;
    sources[1].events = POLLOUT;
    sources[1].prepare = WatchOutput;
    sources[1].ready = OutputReady;
    unixshared::LoopHandlers handlers;
    handlers.tick = Tick;
    handlers.closeRequested = CloseRequested;
    handlers.signal = SignalCaught;
    unixshared::Loop().Run(handlers, sources, 2);
}

bool IsSheetContext(platform::DrawContext context) {
    return !platform::IsNone(context) && context == glyphSheet.memoryContext &&
           !platform::IsNone(glyphSheet.bitmap);
}

}  // namespace

namespace platform {

// ---- saver host ----

std::int32_t RunSaverWindow(const SaverTarget&) {
    host = TerminalHost{};
    unixshared::Loop().Reset();
    if (!terminal::EnterSaverScreen()) {
        std::fprintf(stderr, "glyphrain: %s\n", _("the terminal does not take the saver's modes"));
        return 1;
    }
    host.alive = true;
    StartSaverWindow(kTerminalWindow);
    ResizeToTerminal();  // its size once, as a new window gets it
    // The terminal can show a frame at once: the first is drawn now, not one interval later,
    // and the frames follow at the timer's interval from here.
    TickSaverWindow(kTerminalWindow);
    RunLoop();
    if (host.alive) {
        DestroySaverWindow(kTerminalWindow);
    }
    terminal::LeaveSaverScreen();
    return unixshared::Loop().QuitCode();
}

void DestroySaverWindow(Window window) { unixshared::StopSaverWindow(host.alive, window); }

// The terminal's cursor is hidden with the rest of its modes when the saver screen is entered.
void HideCursor() {}

std::int32_t DisplayDpi(Window) { return 0; }

DrawContext AcquireWindowContext(Window) { return static_cast<DrawContext>(kTerminalContext); }

void ReleaseWindowContext(Window, DrawContext) { terminal::FlushScreen(); }

// ---- frame ----

// Every style sets the black background itself.
void SetBackgroundBlack(DrawContext) {}

void BlankCell(DrawContext context, Rect cell) {
    if (static_cast<std::uintptr_t>(context) == kTerminalContext) {
        terminal::Screen().Blank(cell.left / unixshared::kCell, cell.top / unixshared::kCell);
    }
}

void CopyBlock(DrawContext dest, std::int32_t dx, std::int32_t dy, std::int32_t width,
               std::int32_t height, DrawContext source, std::int32_t sx, std::int32_t sy) {
    // Only the sheet's blocks reach the terminal: a block's place in the sheet is its glyph
    // (column) and band (row).
    if (static_cast<std::uintptr_t>(dest) != kTerminalContext || !IsSheetContext(source) ||
        width <= 0 || height <= 0 || dx < 0 || dy < 0 || sx < 0 || sy < 0) {
        return;
    }
    terminal::Screen().Put(dx / unixshared::kCell, dy / unixshared::kCell, sx / unixshared::kCell,
                           sy / unixshared::kCell);
}

}  // namespace platform
