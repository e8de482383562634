// X11 backend of platform/saver_host.h: the saver's own full-screen window with the input grabs
// that it needs, or a host's window; the event loop (a thin adapter over the core's window
// handlers), timers, the close queue, the cursor, and the record of what each cell shows, which
// repaints the window when it is exposed.
#include "platform/x11/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <vector>

#include "app/saver_window.h"
#include "app/texts.h"
#include "platform/saver_host.h"
#include "platform/unix/cell_record.h"
#include "platform/unix/end_signals.h"
#include "platform/unix/event_loop.h"
#include "platform/unix/translation.h"
#include "platform/unix/window_timers.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_shared.h"

namespace {

// Another client may hold a grab for a moment after starting us: it is waited out this long.
constexpr std::int64_t kInputWaitMs = 1000;
constexpr int kInputRetryMs = 20;

using unixshared::CellPixels;
// What each cell of the window shows: a block of a source drawable, or black (source 0).
using CellRecord = unixshared::CellRecord<Drawable>;

struct SaverHost {
    ::Window hostWindow = 0;  // given by a host; 0 for our own window
    ::Window window = 0;
    bool own = false;
    bool alive = false;
    int width = 0;
    int height = 0;
    CellRecord cells;  // sized when the window is attached or resized
    // The cells whose fill waits for the end of the frame, and the fills' rectangles.
    std::vector<std::int32_t> pending;
    std::vector<XRectangle> fills;
    Cursor invisibleCursor = 0;
};

SaverHost host;

// One block of the source as a tile: a fill with its graphics context paints a cell of the grid
// with that block exactly, since the cells, like the tiles, are laid from the window's origin.
struct Tile {
    Pixmap pixmap = 0;
    GC gc = nullptr;
};

// The tiles of the one source the fills are made from (the glyph sheet), block by block in
// rows; made when a block is first shown. Bucket 0 of the fill counts is black.
struct TileSet {
    Drawable source = 0;
    int cell = 0;
    int perRow = 0;
    std::vector<Tile> tiles;
    std::vector<std::int32_t> counts;
};

TileSet tileSet;
int signalFd = -1;
const char* inputRefusal = nullptr;

using unixshared::NowMs;

// Sizes the cell record for the window, keeping what the cells that stay showed.
void ResizeCells(int width, int height) {
    if (width <= 0 || height <= 0 || (width == host.width && height == host.height)) {
        return;
    }
    x11::FlushCells();
    host.cells.Resize(width, height, true);
    host.pending.reserve(host.cells.Count());
    host.fills.resize(host.cells.Count());
    host.width = width;
    host.height = height;
}

// Paints an exposed part of the window again: black, then every cell in it as it last was.
void ShowExposed(const XExposeEvent& event) {
    x11::FlushCells();
    ::Display* display = x11::X().display;
    XFillRectangle(display, host.window, x11::BlackGC(), event.x, event.y,
                   static_cast<unsigned>(event.width), static_cast<unsigned>(event.height));
    const int firstColumn = event.x / CellPixels();
    const int firstRow = event.y / CellPixels();
    const int lastColumn = (event.x + event.width - 1) / CellPixels();
    const int lastRow = (event.y + event.height - 1) / CellPixels();
    for (int c = firstColumn; c <= lastColumn && c < host.cells.Columns(); ++c) {
        for (int r = firstRow; r <= lastRow && r < host.cells.Rows(); ++r) {
            const CellRecord::Cell& cell = *host.cells.At(c, r);
            if (cell.source != 0) {
                XCopyArea(display, cell.source, host.window, x11::CopyGC(), cell.sx, cell.sy,
                          CellPixels(), CellPixels(), c * CellPixels(), r * CellPixels());
            }
        }
    }
}

platform::Window SaverHandle() { return static_cast<platform::Window>(host.window); }

// A window grown past the screen its grid was fixed from (its monitor made larger) gets a grid
// of its new size: the old rain goes, and the window starts black.
void Resized(int width, int height) {
    if (width == host.width && height == host.height) {
        return;
    }
    ResizeCells(width, height);
    if (RescaleSaverWindow(SaverHandle(), 0, width, height)) {
        XFillRectangle(x11::X().display, host.window, x11::BlackGC(), 0, 0,
                       static_cast<unsigned>(width), static_cast<unsigned>(height));
        host.pending.clear();
        host.cells.Clear();
        host.cells.Resize(width, height, false);
        host.pending.reserve(host.cells.Count());
        host.fills.resize(host.cells.Count());
    }
}

// The claim on the screen is a selection with nothing to convert: a client that asks gets the
// refusal at once instead of waiting for an answer.
void RefuseSelection(const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = request.display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = None;
    reply.xselection.time = request.time;
    XSendEvent(request.display, request.requestor, False, NoEventMask, &reply);
}

void Dispatch(const XEvent& event) {
    if (x11::MonitorEvent(event)) {
        return;
    }
    const platform::Window window = SaverHandle();
    switch (event.type) {
    case Expose:
        ShowExposed(event.xexpose);
        break;
    case ConfigureNotify:
        Resized(event.xconfigure.width, event.xconfigure.height);
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == host.window) {
            host.own = false;  // nothing left to destroy
            platform::DestroySaverWindow(window);
        }
        break;
    case KeyPress:
        SaverKeyPressed(window);
        break;
    case ButtonPress:
        // Left, middle and right; the wheel and extra buttons do not end the saver.
        if (event.xbutton.button >= Button1 && event.xbutton.button <= Button3) {
            SaverButtonPressed(window);
        }
        break;
    case MotionNotify:
        SaverCursorMoved(window);
        break;
    case SelectionRequest:
        RefuseSelection(event.xselectionrequest);
        break;
    case FocusIn:
    case FocusOut:
        // Only the window's own focus changing is a change of activation: not the moves our
        // grabs make, nor the pointer's window being told that focus left the pointer root.
        if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyPointer &&
            event.xfocus.detail != NotifyInferior) {
            SaverActivationChanged(window, event.type == FocusIn ? 1u : 0u);
        }
        break;
    default:
        break;
    }
}

// The display connection in the event loop: events that came are handled before the timers,
// requests are sent before the wait.
void DispatchEvents(unixshared::LoopSource&) {
    ::Display* display = x11::X().display;
    while (!unixshared::Loop().Quitting() && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        Dispatch(event);
    }
}

bool FlushRequests(unixshared::LoopSource&) {
    ::Display* display = x11::X().display;
    XFlush(display);
    return XPending(display) == 0;
}

void ConnectionReady(unixshared::LoopSource&, short revents) {
    if ((revents & (POLLERR | POLLHUP)) != 0) {
        unixshared::Loop().Quit(0);  // the display went away
    }
}

void Tick(void*) { TickSaverWindow(SaverHandle()); }

void CloseRequested(void*) { SaverCloseRequested(SaverHandle()); }

void SignalCaught(void*, int signal) {
    if (signal == SIGCHLD) {
        x11::ReapMonitorRuns();  // a monitor's run ended
    } else {
        platform::DestroySaverWindow(SaverHandle());
    }
}

void RunLoop() {
    unixshared::LoopSource display;
    display.fd = ConnectionNumber(x11::X().display);
    display.dispatch = DispatchEvents;
    display.prepare = FlushRequests;
    display.ready = ConnectionReady;
    unixshared::LoopHandlers handlers;
    handlers.tick = Tick;
    handlers.closeRequested = CloseRequested;
    handlers.signal = SignalCaught;
    unixshared::Loop().Run(handlers, &display, 1);
}

bool CreateOwnWindow() {
    x11::Connection& c = x11::X();
    const x11::MonitorArea area = x11::OwnWindowArea();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;  // top-most, borderless, untouched by a manager
    attributes.background_pixel = x11::PixelOf(0, 0, 0);
    attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | ButtonPressMask |
                            PointerMotionMask | FocusChangeMask;
    host.window =
        XCreateWindow(c.display, c.root, area.x, area.y, static_cast<unsigned>(area.width),
                      static_cast<unsigned>(area.height), 0, c.depth, InputOutput, c.visual,
                      CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    if (host.window == 0) {
        return false;
    }
    x11::NameSaverWindow(host.window);
    host.own = true;
    return true;
}

bool UseHostWindow() {
    x11::Connection& c = x11::X();
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(c.display, host.hostWindow, &attributes) == 0) {
        return false;
    }
    host.window = host.hostWindow;
    host.own = false;
    // Draw in the host window's own visual and depth, which need not be the screen's default.
    x11::UseDrawingVisual(attributes.visual, attributes.depth, attributes.colormap);
    // Only what the window needs; input belongs to the host. Our selection is ours alone.
    XSelectInput(c.display, host.window, ExposureMask | StructureNotifyMask);
    host.width = 0;
    host.height = 0;
    ResizeCells(attributes.width, attributes.height);
    // The record starts black, so the window must too: a cell that stays empty is never blanked.
    XFillRectangle(c.display, host.window, x11::BlackGC(), 0, 0,
                   static_cast<unsigned>(attributes.width),
                   static_cast<unsigned>(attributes.height));
    return true;
}

// Waits up to ms for an end signal, leaving it to be read; true when one came.
bool EndSignalWithin(int ms) {
    pollfd fd{signalFd, POLLIN, 0};
    return poll(&fd, signalFd >= 0 ? 1 : 0, ms) > 0;
}

// Takes the keyboard and the pointer on the root, before our window exists: the window covers
// the screen only once the input that ends it is ours. A grab another client holds is waited
// out for a second; an end signal stops the wait. False, with both let go, when not both came.
bool TakeInput() {
    ::Display* display = x11::X().display;
    const ::Window root = x11::X().root;
    const std::int64_t giveUp = NowMs() + kInputWaitMs;
    int keyboard = GrabNotViewable;
    int pointer = GrabNotViewable;
    bool ended = false;
    while (true) {
        if (keyboard != GrabSuccess) {
            keyboard =
                XGrabKeyboard(display, root, True, GrabModeAsync, GrabModeAsync, CurrentTime);
        }
        if (pointer != GrabSuccess) {
            pointer = XGrabPointer(display, root, True, ButtonPressMask | PointerMotionMask,
                                   GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        }
        if (keyboard == GrabSuccess && pointer == GrabSuccess) {
            return true;
        }
        if (NowMs() >= giveUp) {
            break;
        }
        ended = EndSignalWithin(kInputRetryMs);
        if (ended) {
            break;
        }
    }
    XUngrabPointer(display, CurrentTime);
    XUngrabKeyboard(display, CurrentTime);
    XFlush(display);
    // On the root neither grab can fail but for another client's grab (held, or freezing the
    // device). A signal ends the run as it would have ended the saver: quietly.
    if (!ended) {
        inputRefusal =
            keyboard != GrabSuccess
                ? N_("cannot grab the keyboard: another client holds it, so no key "
                     "could end the saver; the screen stays uncovered")
                : N_("cannot grab the pointer: another client holds it, so no movement or "
                     "click could end the saver; the screen stays uncovered");
    }
    return false;
}

void ReleaseWindowResources() {
    if (host.invisibleCursor != 0) {
        XFreeCursor(x11::X().display, host.invisibleCursor);
    }
    host.invisibleCursor = 0;
    host.cells.Clear();
    host.pending.clear();
    host.fills.clear();
    x11::ForgetTiles(0);
    host.width = host.height = 0;
}

}  // namespace

namespace x11 {

void NameSaverWindow(::Window window) {
    // Class and title "Glyphrain Viewer": the single-instance test looks for exactly this pair.
    ::Display* display = X().display;
    XStoreName(display, window, kSaverWindowName);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(kSaverWindowName),
                    sizeof kSaverWindowName - 1);
    char className[sizeof kSaverWindowName];
    for (std::size_t i = 0; i < sizeof className; ++i) {
        className[i] = kSaverWindowName[i];
    }
    XClassHint hint{className, className};
    XSetClassHint(display, window, &hint);
}

bool WindowExists(std::uint32_t window) {
    Connection& c = X();
    XWindowAttributes attributes{};
    return c.display != nullptr && window != 0 &&
           XGetWindowAttributes(c.display, window, &attributes) != 0;
}

bool AttachSaverWindow(std::uint32_t hostWindow) {
    Connection& c = X();
    if (c.display == nullptr || host.alive) {
        return false;
    }
    host.hostWindow = hostWindow;
    unixshared::Loop().Reset();
    const bool made = hostWindow != 0 ? UseHostWindow() : CreateOwnWindow();
    if (!made) {
        return false;
    }
    if (host.own) {
        host.width = host.height = 0;
        const MonitorArea area = OwnWindowArea();
        ResizeCells(area.width, area.height);
    }
    host.alive = true;
    return true;
}

void DispatchPendingEvents() {
    ::Display* display = X().display;
    while (display != nullptr && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        Dispatch(event);
    }
}

bool CatchEndSignals() {
    signalFd = unixshared::CatchSignals();
    return signalFd >= 0;
}

const char* InputRefusal() { return inputRefusal; }

Drawable DrawableOf(platform::DrawContext context) {
    if (static_cast<std::uintptr_t>(context) == kWindowContext) {
        return host.alive ? host.window : 0;
    }
    const BitmapObject* bitmap = SelectedBitmap(context);
    return bitmap != nullptr ? bitmap->pixmap : 0;
}

void NoteWindowCell(int x, int y, int width, int height, Drawable source, int sx, int sy) {
    if (CellRecord::Cell* cell = host.cells.WholeCell(x, y, width, height)) {
        cell->source = source;
        cell->sx = static_cast<short>(sx);
        cell->sy = static_cast<short>(sy);
        cell->known = true;
        return;
    }
    // The core draws the window only in whole cells; anything else is not kept, and the cells
    // it touches must be drawn again whatever they are asked to show.
    const int size = CellPixels();
    if (width <= 0 || height <= 0) {
        return;
    }
    const long long lastColumn = (static_cast<long long>(x) + width - 1) / size;
    const long long lastRow = (static_cast<long long>(y) + height - 1) / size;
    for (int c = (x < 0 ? 0 : x) / size; c <= lastColumn && c < host.cells.Columns(); ++c) {
        for (int r = (y < 0 ? 0 : y) / size; r <= lastRow && r < host.cells.Rows(); ++r) {
            if (CellRecord::Cell* cell = host.cells.At(c, r)) {
                cell->known = false;
            }
        }
    }
}

CellDrawing QueueCell(int x, int y, int width, int height, const SheetBlock& block) {
    const int cell = CellPixels();
    const int c = x / cell;
    const int r = y / cell;
    CellRecord::Cell* picture =
        width == cell && height == cell && x >= 0 && y >= 0 && c * cell == x && r * cell == y
            ? host.cells.At(c, r)
            : nullptr;
    if (picture != nullptr && picture->known && picture->source == block.source &&
        (block.source == 0 || (picture->sx == block.sx && picture->sy == block.sy))) {
        return CellDrawing::Shown;
    }
    if (picture != nullptr && block.source != 0 && tileSet.source == 0 &&
        block.sourceWidth >= cell && block.sourceHeight >= cell) {
        tileSet.source = block.source;  // the first source drawn from: the glyph sheet
        tileSet.cell = cell;
        tileSet.perRow = block.sourceWidth / cell;
        tileSet.tiles.assign(static_cast<std::size_t>(tileSet.perRow * (block.sourceHeight / cell)),
                             Tile{});
        tileSet.counts.assign(tileSet.tiles.size() + 1, 0);
    }
    const int tileColumn = block.sx / cell;
    const int tileRow = block.sy / cell;
    const bool tiled =
        block.source == 0 ||
        (block.source == tileSet.source && cell == tileSet.cell && block.sx >= 0 && block.sy >= 0 &&
         tileColumn * cell == block.sx && tileRow * cell == block.sy &&
         tileColumn < tileSet.perRow &&
         static_cast<std::size_t>(tileRow * tileSet.perRow + tileColumn) < tileSet.tiles.size());
    if (picture == nullptr || !tiled || host.pending.size() == host.pending.capacity()) {
        if (picture == nullptr || picture->pending) {
            FlushCells();  // a fill waiting under this drawing must come first
        }
        NoteWindowCell(x, y, width, height, block.source, block.sx, block.sy);
        return CellDrawing::AtOnce;
    }
    picture->source = block.source;
    picture->sx = static_cast<short>(block.sx);
    picture->sy = static_cast<short>(block.sy);
    picture->known = true;
    if (!picture->pending) {
        picture->pending = true;  // what it shows by the end of the frame is what is filled
        host.pending.push_back(c * host.cells.Rows() + r);
    }
    return CellDrawing::Queued;
}

void FlushCells() {
    if (host.pending.empty()) {
        return;
    }
    ::Display* display = X().display;
    const int cell = CellPixels();
    const int rows = host.cells.Rows();
    // Bucket 0 black, bucket k + 1 block k: the rectangles sorted by what fills them.
    const auto bucketOf = [](const CellRecord::Cell& picture) {
        return picture.source == 0
                   ? 0
                   : 1 + (picture.sy / tileSet.cell) * tileSet.perRow + picture.sx / tileSet.cell;
    };
    std::vector<std::int32_t>& counts = tileSet.counts;
    if (counts.empty()) {
        counts.assign(1, 0);
    }
    for (const std::int32_t index : host.pending) {
        ++counts[static_cast<std::size_t>(bucketOf(*host.cells.At(index / rows, index % rows)))];
    }
    std::int32_t start = 0;
    for (std::int32_t& count : counts) {
        const std::int32_t n = count;
        count = start;  // from here on, where the bucket's next rectangle goes
        start += n;
    }
    for (const std::int32_t index : host.pending) {
        CellRecord::Cell& picture = *host.cells.At(index / rows, index % rows);
        picture.pending = false;
        host.fills[static_cast<std::size_t>(
            counts[static_cast<std::size_t>(bucketOf(picture))]++)] = XRectangle{
            static_cast<short>(index / rows * cell), static_cast<short>(index % rows * cell),
            static_cast<unsigned short>(cell), static_cast<unsigned short>(cell)};
    }
    // Each count is now where its bucket ends.
    std::int32_t begin = 0;
    for (std::size_t bucket = 0; bucket < counts.size(); ++bucket) {
        const std::int32_t end = counts[bucket];
        counts[bucket] = 0;
        if (end == begin) {
            continue;
        }
        GC gc = BlackGC();
        if (bucket > 0) {
            Tile& tile = tileSet.tiles[bucket - 1];
            if (tile.gc == nullptr) {
                const int block = static_cast<int>(bucket - 1);
                tile.pixmap =
                    XCreatePixmap(display, host.window, static_cast<unsigned>(cell),
                                  static_cast<unsigned>(cell), static_cast<unsigned>(X().depth));
                XCopyArea(display, tileSet.source, tile.pixmap, CopyGC(),
                          block % tileSet.perRow * cell, block / tileSet.perRow * cell,
                          static_cast<unsigned>(cell), static_cast<unsigned>(cell), 0, 0);
                XGCValues values{};
                values.fill_style = FillTiled;
                values.tile = tile.pixmap;
                values.graphics_exposures = False;
                tile.gc = XCreateGC(display, tile.pixmap,
                                    GCFillStyle | GCTile | GCTileStipXOrigin | GCTileStipYOrigin |
                                        GCGraphicsExposures,
                                    &values);
            }
            gc = tile.gc;
        }
        XFillRectangles(display, host.window, gc, host.fills.data() + begin, end - begin);
        begin = end;
    }
    host.pending.clear();
}

void ForgetTiles(unsigned long source) {
    if (tileSet.source == 0 || (source != 0 && source != tileSet.source)) {
        return;
    }
    FlushCells();  // what waits was asked for while the source was there
    ::Display* display = X().display;
    for (const Tile& tile : tileSet.tiles) {
        if (tile.gc != nullptr && display != nullptr) {
            XFreeGC(display, tile.gc);
            XFreePixmap(display, tile.pixmap);
        }
    }
    tileSet = TileSet{};
}

}  // namespace x11

namespace platform {

std::int32_t RunSaverWindow(const SaverTarget& target) {
    ::Display* display = x11::X().display;
    if (display == nullptr) {
        return 0;  // no display: nothing could ever end the loop
    }
    x11::CatchEndSignals();
    // A host's window takes no grabs: its input belongs to the host.
    const bool own = target.hostWindow == 0;
    if (own && !TakeInput()) {
        return 0;
    }
    if (!x11::AttachSaverWindow(target.hostWindow)) {
        if (own) {
            XUngrabPointer(display, CurrentTime);
            XUngrabKeyboard(display, CurrentTime);
        }
        return 0;  // no window: nothing could ever end the loop
    }
    StartSaverWindow(SaverHandle());
    if (host.own) {
        XMapRaised(display, host.window);
        XSetInputFocus(display, host.window, RevertToParent, CurrentTime);
        x11::StartOtherMonitors(host.window, host.invisibleCursor);
    }
    // What showing the window maximized delivers on Windows: its size, once.
    ResizeSaverWindow(host.width, host.height);
    SaverWindowShown(SaverHandle());
    // The window can show a frame now: the first one does not wait for the timer's interval.
    unixshared::Loop().Timers().DueNow();
    RunLoop();
    if (host.alive) {
        DestroySaverWindow(SaverHandle());  // the display went away under us
    }
    XSync(x11::X().display, False);
    return unixshared::Loop().QuitCode();
}

void DestroySaverWindow(Window window) {
    if (!unixshared::StopSaverWindow(host.alive, window)) {
        return;
    }
    ::Display* display = x11::X().display;
    if (host.own) {
        x11::EndOtherMonitors();
        XUngrabPointer(display, CurrentTime);
        XUngrabKeyboard(display, CurrentTime);
        XDestroyWindow(display, host.window);
    } else {
        XSelectInput(display, host.window, NoEventMask);
    }
    ReleaseWindowResources();
}

void HideCursor() {
    // A host's window keeps the host's cursor; our own window gets an invisible one.
    x11::Connection& c = x11::X();
    if (!host.own || c.display == nullptr) {
        return;
    }
    if (host.invisibleCursor == 0) {
        static const char empty[32 * 32 / 8] = {};
        const Pixmap mask = XCreateBitmapFromData(c.display, host.window, empty, 32, 32);
        XColor black{};
        host.invisibleCursor = XCreatePixmapCursor(c.display, mask, mask, &black, &black, 0, 0);
        XFreePixmap(c.display, mask);
    }
    XDefineCursor(c.display, host.window, host.invisibleCursor);
}

// The desktop's scale as it sets Xft.dpi (96 at 1), for the whole screen and so for each of its
// monitors.
std::int32_t DisplayDpi(Window) { return x11::DesktopFontResolution(x11::X().display); }

DrawContext AcquireWindowContext(Window) { return static_cast<DrawContext>(x11::kWindowContext); }

void ReleaseWindowContext(Window, DrawContext) {
    // The frame's requests go out together.
    x11::FlushCells();
    if (x11::X().display != nullptr) {
        XFlush(x11::X().display);
    }
}

}  // namespace platform
