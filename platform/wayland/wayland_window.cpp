// Wayland backend of platform/saver_host.h and platform/frame.h: the saver's surface on its one
// output (a layer-shell overlay, else a fullscreen toplevel), two shared-memory buffers drawn
// cell by cell on the client side, the event loop (a thin adapter over the core's window
// handlers), timers and the close queue. A frame is shown only when the compositor asked for
// the next one, and only the cells it changed are damaged.
#include "platform/wayland/wayland_window.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/saver_window.h"
#include "app/texts.h"
#include "fractional-scale-v1-client-protocol.h"
#include "platform/frame.h"
#include "platform/saver_host.h"
#include "platform/unix/cell_record.h"
#include "platform/unix/drawing_objects.h"
#include "platform/unix/end_signals.h"
#include "platform/unix/event_loop.h"
#include "platform/unix/translation.h"
#include "platform/wayland/wayland_shared.h"
#include "rain/cell_grid.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

constexpr auto kSaverHandle = static_cast<platform::Window>(1);
constexpr std::uint32_t kAllEdges =
    ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;

// Beyond this many damaged rectangles in a frame the compositor is told their bounding box
// instead. Rain changes a few cells in nearly every column, scattered over the whole height,
// and compositors merge that many rectangles into their bounding box anyway (wlroots does
// beyond 20 over the frames its buffer lacks); sent as one, the compositor is spared a request
// and a region operation per rectangle.
constexpr std::size_t kMaxDamageRects = 8;

// The core draws the window in whole cells.
using unixshared::CellPixels;
// What each cell of the latest picture shows: the block at (sx, sy) of a bitmap, black (no
// bitmap), or unknown.
using CellRecord = unixshared::CellRecord<platform::Bitmap>;

struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;  // XRGB8888, as Cairo's RGB24 lays it out
    bool busy = false;                // the compositor may still read it
};

struct SaverHost {
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wp_viewport* viewport = nullptr;  // a buffer of a fractional scale shown at the surface's size
    wp_fractional_scale_v1* fractional = nullptr;  // the compositor's scale for the surface
    std::uint32_t preferred120 = 0;                // what it said last; 0 before it says
    bool configured = false;
    std::int32_t logicalWidth = 0;
    std::int32_t logicalHeight = 0;
    std::int32_t scale = 1;       // the buffer's whole scale, without a viewport
    std::int32_t scale120 = 120;  // the scale the cells follow, in 120ths
    std::int32_t width = 0;       // in buffer pixels: the cells are 14 of these at a scale of 1
    std::int32_t height = 0;
    void* memory = nullptr;
    std::size_t memorySize = 0;
    wl_shm_pool* pool = nullptr;
    Buffer buffers[2];
    int current = 0;   // the buffer that holds the latest picture
    int drawing = -1;  // the buffer this frame is drawn in, while it is being drawn
    wl_callback* frameCallback = nullptr;
    // What this frame drew, and what the other buffer lacks of the latest picture, in buffer
    // pixels; sized once for every cell, so that a frame only stores into them.
    std::vector<platform::Rect> damage;
    std::vector<platform::Rect> missed;
    bool missedAll = false;  // too much to list: the other buffer is copied whole
    // The latest picture cell by cell, column by column: blanking a cell that is black already
    // touches nothing, and a buffer that lacks cells gets them from the small sheet rather than
    // from the other buffer.
    CellRecord cells;
    bool alive = false;
    int exitCode = 0;
};

SaverHost host;

void BufferReleased(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

const wl_buffer_listener kBufferListener = {BufferReleased};

void FrameDone(void* data, wl_callback* callback, std::uint32_t) {
    SaverHost& host = *static_cast<SaverHost*>(data);
    wl_callback_destroy(callback);
    host.frameCallback = nullptr;
}

const wl_callback_listener kFrameListener = {FrameDone};

void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                    std::uint32_t width, std::uint32_t height) {
    SaverHost& host = *static_cast<SaverHost*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    const auto w = static_cast<std::int32_t>(width);
    const auto h = static_cast<std::int32_t>(height);
    if (host.configured && (w != host.logicalWidth || h != host.logicalHeight)) {
        wayland::C().outputChanged = true;  // the grid was fixed for the old size
    }
    host.logicalWidth = w;
    host.logicalHeight = h;
    host.configured = true;
}

void LayerClosed(void*, zwlr_layer_surface_v1*) { wayland::C().outputChanged = true; }

const zwlr_layer_surface_v1_listener kLayerListener = {LayerConfigure, LayerClosed};

void XdgConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    SaverHost& host = *static_cast<SaverHost*>(data);
    xdg_surface_ack_configure(surface, serial);
    host.configured = true;
}

const xdg_surface_listener kXdgSurfaceListener = {XdgConfigure};

void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                       wl_array*) {
    SaverHost& host = *static_cast<SaverHost*>(data);
    if (width <= 0 || height <= 0) {
        return;  // ours to choose: the output's size
    }
    if (host.buffers[0].buffer != nullptr &&
        (width != host.logicalWidth || height != host.logicalHeight)) {
        wayland::C().outputChanged = true;
    }
    host.logicalWidth = width;
    host.logicalHeight = height;
}

// The compositor's close button or shortcut ends the saver as a key would.
void ToplevelClose(void*, xdg_toplevel*) { unixshared::Loop().PostClose(); }

void ToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                 ToplevelCapabilities};

// A scale other than the one the buffers have, once the surface shows, makes them and the
// grid anew.
void PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    static_cast<SaverHost*>(data)->preferred120 = scale;
}

const wp_fractional_scale_v1_listener kFractionalListener = {PreferredScale};

// Buffers carry one pixel per physical pixel and the cells follow the output's scale: a
// fractional one through a viewport (the buffer's size apart from the surface's) where the
// compositor offers one, else a whole one as the buffer's scale.
void ChooseScale() {
    wayland::Client& c = wayland::C();
    host.scale = c.output.scale;
    host.scale120 = wayland::OutputScale120();
    if (c.viewporter != nullptr && c.fractionalScales != nullptr) {
        host.fractional =
            wp_fractional_scale_manager_v1_get_fractional_scale(c.fractionalScales, host.surface);
        wp_fractional_scale_v1_add_listener(host.fractional, &kFractionalListener, &host);
    }
    if (c.viewporter != nullptr && (host.fractional != nullptr || host.scale120 % 120 != 0)) {
        host.viewport = wp_viewporter_get_viewport(c.viewporter, host.surface);
    } else {
        host.scale120 = 120 * host.scale;
        wl_surface_set_buffer_scale(host.surface, host.scale);
    }
}

bool MakeSurface() {
    wayland::Client& c = wayland::C();
    host.surface = wl_compositor_create_surface(c.compositor);
    if (host.surface == nullptr) {
        return false;
    }
    if (c.layerShell != nullptr) {
        host.layer =
            zwlr_layer_shell_v1_get_layer_surface(c.layerShell, host.surface, c.output.output,
                                                  ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "glyphrain");
        zwlr_layer_surface_v1_add_listener(host.layer, &kLayerListener, &host);
        zwlr_layer_surface_v1_set_size(host.layer, 0, 0);
        zwlr_layer_surface_v1_set_anchor(host.layer, kAllEdges);
        zwlr_layer_surface_v1_set_exclusive_zone(host.layer, -1);  // over panels too
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            host.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    } else {
        host.xdgSurface = xdg_wm_base_get_xdg_surface(c.wmBase, host.surface);
        xdg_surface_add_listener(host.xdgSurface, &kXdgSurfaceListener, &host);
        host.toplevel = xdg_surface_get_toplevel(host.xdgSurface);
        xdg_toplevel_add_listener(host.toplevel, &kToplevelListener, &host);
        xdg_toplevel_set_title(host.toplevel, kSaverWindowName);
        xdg_toplevel_set_app_id(host.toplevel, "glyphrain");
        xdg_toplevel_set_fullscreen(host.toplevel, c.output.output);
    }
    ChooseScale();
    wl_surface_commit(host.surface);
    while (!host.configured && !c.outputChanged) {
        if (wl_display_roundtrip(c.display) < 0) {
            return false;
        }
    }
    // Before the surface shows on its output a compositor can only guess (KWin says 1): the
    // output's own scale stands until it names one for the surface there.
    host.preferred120 = 0;
    if (host.logicalWidth <= 0 || host.logicalHeight <= 0) {
        const platform::Size pixels = wayland::OutputPixels();
        host.logicalWidth = pixels.width * 120 / host.scale120;
        host.logicalHeight = pixels.height * 120 / host.scale120;
    }
    return host.configured && !c.outputChanged;
}

// The records of a frame's damage and of each cell, for the buffers' size at the grid's cells.
void SizeCellRecords() {
    const std::size_t cells = static_cast<std::size_t>(host.width / CellPixels() + 1) *
                              static_cast<std::size_t>(host.height / CellPixels() + 1);
    host.damage.clear();
    host.missed.clear();
    host.missedAll = false;
    host.damage.reserve(cells + 16);
    host.missed.reserve(cells + 16);
    // Both buffers start black.
    host.cells.Clear();
    host.cells.Resize(host.width, host.height, false);
}

bool MakeBuffers() {
    if (host.viewport != nullptr) {
        // Rounded half away from zero, as the compositor sizes a scaled surface.
        host.width =
            static_cast<std::int32_t>((std::int64_t{host.logicalWidth} * host.scale120 + 60) / 120);
        host.height = static_cast<std::int32_t>(
            (std::int64_t{host.logicalHeight} * host.scale120 + 60) / 120);
    } else {
        host.width = host.logicalWidth * host.scale;
        host.height = host.logicalHeight * host.scale;
    }
    if (host.width <= 0 || host.height <= 0 || host.width > 32768 || host.height > 32768) {
        return false;
    }
    if (host.viewport != nullptr) {
        wp_viewport_set_destination(host.viewport, host.logicalWidth, host.logicalHeight);
    }
    const std::size_t stride = static_cast<std::size_t>(host.width) * 4;
    const std::size_t one = stride * static_cast<std::size_t>(host.height);
    const int fd = memfd_create("glyphrain", MFD_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // A fresh file reads as zeros: both buffers start black.
    if (ftruncate(fd, static_cast<off_t>(2 * one)) != 0) {
        close(fd);
        return false;
    }
    host.memory = mmap(nullptr, 2 * one, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (host.memory == MAP_FAILED) {
        host.memory = nullptr;
        close(fd);
        return false;
    }
    host.memorySize = 2 * one;
    host.pool = wl_shm_create_pool(wayland::C().shm, fd, static_cast<std::int32_t>(2 * one));
    close(fd);
    for (int i = 0; i < 2; ++i) {
        Buffer& b = host.buffers[i];
        b.pixels = reinterpret_cast<std::uint32_t*>(static_cast<char*>(host.memory) + i * one);
        b.buffer = wl_shm_pool_create_buffer(
            host.pool, static_cast<std::int32_t>(i * one), host.width, host.height,
            static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
    }
    SizeCellRecords();
    return true;
}

// Shows the first, black buffer: the surface is mapped from here on. It is opaque everywhere,
// which spares the compositor what lies below it.
void ShowBlack() {
    wl_region* opaque = wl_compositor_create_region(wayland::C().compositor);
    wl_region_add(opaque, 0, 0, host.logicalWidth, host.logicalHeight);
    wl_surface_set_opaque_region(host.surface, opaque);
    wl_region_destroy(opaque);
    Buffer& first = host.buffers[0];
    wl_surface_attach(host.surface, first.buffer, 0, 0);
    wl_surface_damage_buffer(host.surface, 0, 0, host.width, host.height);
    if (host.frameCallback != nullptr) {
        wl_callback_destroy(host.frameCallback);  // the buffers it waited for are gone
    }
    host.frameCallback = wl_surface_frame(host.surface);
    wl_callback_add_listener(host.frameCallback, &kFrameListener, &host);
    wl_surface_commit(host.surface);
    first.busy = true;
    host.current = 0;  // and buffer 1 is black too: it lacks nothing
}

void ReleaseBuffers() {
    for (Buffer& b : host.buffers) {
        if (b.buffer != nullptr) {
            wl_buffer_destroy(b.buffer);
        }
        b = Buffer{};
    }
    if (host.pool != nullptr) {
        wl_shm_pool_destroy(host.pool);
    }
    if (host.memory != nullptr) {
        munmap(host.memory, host.memorySize);
    }
    host.pool = nullptr;
    host.memory = nullptr;
    host.damage.clear();
    host.missed.clear();
    host.missedAll = false;
    host.cells.Clear();
    host.drawing = -1;
}

void ReleaseSurface() {
    ReleaseBuffers();
    if (host.frameCallback != nullptr) {
        wl_callback_destroy(host.frameCallback);
    }
    if (host.viewport != nullptr) {
        wp_viewport_destroy(host.viewport);
    }
    if (host.fractional != nullptr) {
        wp_fractional_scale_v1_destroy(host.fractional);
    }
    if (host.layer != nullptr) {
        zwlr_layer_surface_v1_destroy(host.layer);
    }
    if (host.toplevel != nullptr) {
        xdg_toplevel_destroy(host.toplevel);
    }
    if (host.xdgSurface != nullptr) {
        xdg_surface_destroy(host.xdgSurface);
    }
    if (host.surface != nullptr) {
        wl_surface_destroy(host.surface);
    }
    host.surface = nullptr;
    host.layer = nullptr;
    host.toplevel = nullptr;
    host.xdgSurface = nullptr;
    host.viewport = nullptr;
    host.fractional = nullptr;
    host.frameCallback = nullptr;
    unixshared::Loop().Timers().StopAll();
}

// The buffer to draw the next frame in: the one with the latest picture when the compositor
// has let it go (many copy it on commit and release it at once), else the other; -1 while the
// compositor holds both.
int FreeBuffer() {
    if (!host.buffers[host.current].busy) {
        return host.current;
    }
    return host.buffers[1 - host.current].busy ? -1 : 1 - host.current;
}

// A frame may be drawn: the compositor showed the last one and a buffer is free.
bool ReadyToDraw() { return host.alive && host.frameCallback == nullptr && FreeBuffer() >= 0; }

void EndWith(int code) {
    host.exitCode = code;
    platform::DestroySaverWindow(kSaverHandle);
}

// Why the connection broke: the compositor went away (its own end says so), or it refused a
// request of ours, which is a fault to report.
int ConnectionLost() {
    wl_display* display = wayland::C().display;
    if (wl_display_get_error(display) != EPROTO) {
        return wayland::kExitCompositorGone;
    }
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
    std::fprintf(stderr, "glyphrain: %s\n",
                 unixshared::Format(_("the Wayland compositor refused a request (%s error %u)"),
                                    interface != nullptr ? interface->name : "?", code)
                     .c_str());
    return wayland::kExitFailed;
}

void Lost() { EndWith(ConnectionLost()); }

std::int32_t DpiOf(std::int32_t scale120) { return (96 * scale120 + 60) / 120; }

// The compositor asked for another fractional scale once the surface showed: new buffers at it,
// a grid made anew for their size, shown black.
void TakePreferredScale() {
    ReleaseBuffers();
    host.scale120 = static_cast<std::int32_t>(host.preferred120);
    if (!MakeBuffers()) {
        std::fprintf(stderr, "glyphrain: %s\n", _("cannot make a surface on the output"));
        EndWith(wayland::kExitFailed);
        return;
    }
    RescaleSaverWindow(kSaverHandle, DpiOf(host.scale120), host.width, host.height);
    SizeCellRecords();  // the grid's cells may have another size now
    ShowBlack();
}

// What came is handled first; an output gone or changed ends the process, which is started
// again for it.
void Dispatch(unixshared::LoopSource& source) {
    wayland::DispatchDisplay(source);
    if (unixshared::Loop().Quitting()) {
        return;
    }
    if (wayland::C().outputChanged) {
        EndWith(wayland::kExitOutputChanged);
    } else if (host.alive && host.viewport != nullptr && host.preferred120 >= 120 &&
               host.preferred120 <= 120 * 8 &&
               static_cast<std::int32_t>(host.preferred120) != host.scale120) {
        TakePreferredScale();
    }
}

void Tick(void*) { TickSaverWindow(kSaverHandle); }

// A frame is drawn only once the compositor asked for the next one and a buffer is free; the
// frame event or the buffer's release wakes the loop.
bool MayTick(void*) { return ReadyToDraw(); }

void CloseRequested(void*) { SaverCloseRequested(kSaverHandle); }

void SignalCaught(void*, int) { EndWith(0); }

void RunLoop() {
    wayland::DisplaySource display{wayland::C().display, Lost};
    unixshared::LoopSource source = wayland::LoopSourceFor(display);
    source.dispatch = Dispatch;
    unixshared::LoopHandlers handlers;
    handlers.tick = Tick;
    handlers.mayTick = MayTick;
    handlers.closeRequested = CloseRequested;
    handlers.signal = SignalCaught;
    unixshared::Loop().Run(handlers, &source, 1);
}

// The pixels behind a context: the buffer being drawn for the window, or the image selected
// into a memory context.
struct Pixels {
    std::uint32_t* data = nullptr;
    std::int32_t stride = 0;  // in pixels
    std::int32_t width = 0;
    std::int32_t height = 0;
};

Pixels PixelsOfBitmap(platform::Bitmap handle) {
    const unixshared::BitmapObject* bitmap = unixshared::FindBitmap(handle);
    if (bitmap == nullptr || bitmap->surface == nullptr) {
        return Pixels{};
    }
    cairo_surface_flush(bitmap->surface);
    return Pixels{reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(bitmap->surface)),
                  cairo_image_surface_get_stride(bitmap->surface) / 4, bitmap->width,
                  bitmap->height};
}

Pixels PixelsOf(platform::DrawContext context) {
    if (static_cast<std::uintptr_t>(context) == unixshared::kWindowContext) {
        if (!host.alive || host.drawing < 0) {
            return Pixels{};
        }
        return Pixels{host.buffers[host.drawing].pixels, host.width, host.width, host.height};
    }
    const unixshared::MemoryContext* memory = unixshared::FindContext(context);
    return memory != nullptr ? PixelsOfBitmap(memory->selected) : Pixels{};
}

// Clips a block at (x, y) to the pixels; false when nothing is left.
bool Clip(const Pixels& p, std::int32_t& x, std::int32_t& y, std::int32_t& width,
          std::int32_t& height, std::int32_t& sx, std::int32_t& sy) {
    if (x < 0) {
        width += x;
        sx -= x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        sy -= y;
        y = 0;
    }
    if (x + width > p.width) {
        width = p.width - x;
    }
    if (y + height > p.height) {
        height = p.height - y;
    }
    return p.data != nullptr && width > 0 && height > 0;
}

// Adds a drawn block to the frame's damage, joining it to the block above it in the same
// column, the order in which the renderer draws.
void Damage(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    const platform::Rect r{x, y, x + width, y + height};
    if (!host.damage.empty()) {
        platform::Rect& last = host.damage.back();
        if (last.left == r.left && last.right == r.right && last.bottom == r.top) {
            last.bottom = r.bottom;
            return;
        }
    }
    if (host.damage.size() == host.damage.capacity()) {
        host.damage.back() = platform::Rect{0, 0, host.width, host.height};
        return;
    }
    host.damage.push_back(r);
}

// Marks the cells a block covers as unknown.
void ForgetCells(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    for (std::int32_t c = x / CellPixels(); c <= (x + width - 1) / CellPixels(); ++c) {
        for (std::int32_t r = y / CellPixels(); r <= (y + height - 1) / CellPixels(); ++r) {
            if (CellRecord::Cell* cell = host.cells.At(c, r)) {
                cell->known = false;
            }
        }
    }
}

// Brings one rectangle of the buffer `to` up to the latest picture: known cells from their
// pictures, the rest from the buffer that holds it.
void SyncRect(std::uint32_t* to, const std::uint32_t* from, const platform::Rect& r) {
    for (std::int32_t x = r.left; x < r.right; x += CellPixels()) {
        for (std::int32_t y = r.top; y < r.bottom; y += CellPixels()) {
            const std::int32_t w = r.right - x < CellPixels() ? r.right - x : CellPixels();
            const std::int32_t h = r.bottom - y < CellPixels() ? r.bottom - y : CellPixels();
            const CellRecord::Cell* cell = host.cells.WholeCell(x, y, w, h);
            const Pixels sheet = cell != nullptr && cell->known && !platform::IsNone(cell->source)
                                     ? PixelsOfBitmap(cell->source)
                                     : Pixels{};
            const bool fromSheet = sheet.data != nullptr && cell->sx >= 0 && cell->sy >= 0 &&
                                   cell->sx + CellPixels() <= sheet.width &&
                                   cell->sy + CellPixels() <= sheet.height;
            const bool black = cell != nullptr && cell->known && platform::IsNone(cell->source);
            for (std::int32_t row = 0; row < h; ++row) {
                std::uint32_t* out = to + static_cast<std::size_t>(y + row) * host.width + x;
                if (black) {
                    std::memset(out, 0, static_cast<std::size_t>(w) * 4);
                } else if (fromSheet) {
                    std::memcpy(out,
                                sheet.data +
                                    static_cast<std::size_t>(cell->sy + row) * sheet.stride +
                                    cell->sx,
                                static_cast<std::size_t>(w) * 4);
                } else {
                    std::memcpy(out, from + static_cast<std::size_t>(y + row) * host.width + x,
                                static_cast<std::size_t>(w) * 4);
                }
            }
        }
    }
}

// Adds a frame's damage to what the other buffer lacks.
void NoteMissed(const std::vector<platform::Rect>& frame) {
    if (host.missed.size() + frame.size() > host.missed.capacity()) {
        host.missedAll = true;
        host.missed.clear();
    }
    if (!host.missedAll) {
        host.missed.insert(host.missed.end(), frame.begin(), frame.end());
    }
}

// Picks the buffer for this frame; a change of buffer first copies into it what it lacks.
void BeginDrawing() {
    if (host.drawing >= 0 || (host.drawing = FreeBuffer()) < 0 || host.drawing == host.current) {
        return;
    }
    const std::uint32_t* from = host.buffers[host.current].pixels;
    std::uint32_t* to = host.buffers[host.drawing].pixels;
    if (host.missedAll) {
        std::memcpy(to, from, static_cast<std::size_t>(host.width) * host.height * 4);
    }
    for (const platform::Rect& r : host.missed) {
        SyncRect(to, from, r);
    }
    host.missed.clear();
    host.missedAll = false;
}

// The frame's damage in one box around all of it.
platform::Rect BoundingBox(const std::vector<platform::Rect>& rects) {
    platform::Rect box = rects.front();
    for (const platform::Rect& r : rects) {
        box.left = r.left < box.left ? r.left : box.left;
        box.top = r.top < box.top ? r.top : box.top;
        box.right = r.right > box.right ? r.right : box.right;
        box.bottom = r.bottom > box.bottom ? r.bottom : box.bottom;
    }
    return box;
}

void Present() {
    const int drawn = host.drawing;
    host.drawing = -1;
    if (host.damage.empty() || !host.alive || drawn < 0) {
        return;  // nothing changed: the shown picture stands
    }
    Buffer& buffer = host.buffers[drawn];
    wl_surface_attach(host.surface, buffer.buffer, 0, 0);
    if (host.damage.size() <= kMaxDamageRects) {
        for (const platform::Rect& r : host.damage) {
            wl_surface_damage_buffer(host.surface, r.left, r.top, r.right - r.left,
                                     r.bottom - r.top);
        }
    } else {
        const platform::Rect r = BoundingBox(host.damage);
        wl_surface_damage_buffer(host.surface, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    host.frameCallback = wl_surface_frame(host.surface);
    wl_callback_add_listener(host.frameCallback, &kFrameListener, &host);
    wl_surface_commit(host.surface);
    buffer.busy = true;
    // The other buffer now lacks this frame: it held the picture before it, or lacked more.
    NoteMissed(host.damage);
    host.current = drawn;
    host.damage.clear();
}

}  // namespace

namespace wayland {

bool CatchEndSignals() { return unixshared::CatchSignals() >= 0; }

int SaverExitCode() { return host.exitCode; }

wl_surface* SaverSurface() { return host.alive ? host.surface : nullptr; }

}  // namespace wayland

namespace platform {

// The target is always the saver's own surface: the coordinator chose the output.
std::int32_t RunSaverWindow(const SaverTarget&) {
    if (host.alive || wayland::C().display == nullptr) {
        return 0;
    }
    unixshared::Loop().Reset();
    if (!MakeSurface() || !MakeBuffers()) {
        std::fprintf(stderr, "glyphrain: %s\n", _("cannot make a surface on the output"));
        host.exitCode =
            wayland::C().outputChanged ? wayland::kExitOutputChanged : wayland::kExitFailed;
        ReleaseSurface();
        return 0;
    }
    host.alive = true;
    wayland::CatchEndSignals();
    StartSaverWindow(kSaverHandle);
    ShowBlack();
    ResizeSaverWindow(host.width, host.height);
    RunLoop();
    if (host.alive) {
        DestroySaverWindow(kSaverHandle);
    }
    wl_display_flush(wayland::C().display);
    return 0;
}

void DestroySaverWindow(Window window) {
    if (unixshared::StopSaverWindow(host.alive, window)) {
        ReleaseSurface();
    }
}

// The pointer's enter handler hides it over the surface (wayland_input.cpp).
void HideCursor() {}

// The output's scale (96 at 1): the buffers carry its physical pixels, so the cells grow with it.
std::int32_t DisplayDpi(Window) { return DpiOf(host.scale120); }

DrawContext AcquireWindowContext(Window) {
    if (host.alive) {
        BeginDrawing();
    }
    return static_cast<DrawContext>(unixshared::kWindowContext);
}

void ReleaseWindowContext(Window, DrawContext) { Present(); }

// Blanking always fills with black, the only background colour the core sets.
void SetBackgroundBlack(DrawContext) {}

void BlankCell(DrawContext context, Rect cell) {
    const Pixels p = PixelsOf(context);
    std::int32_t x = cell.left, y = cell.top;
    std::int32_t width = cell.right - cell.left, height = cell.bottom - cell.top;
    std::int32_t sx = 0, sy = 0;
    if (!Clip(p, x, y, width, height, sx, sy)) {
        return;
    }
    const bool window = static_cast<std::uintptr_t>(context) == unixshared::kWindowContext;
    CellRecord::Cell* picture = window ? host.cells.WholeCell(x, y, width, height) : nullptr;
    // Most blanked cells are black already (an empty cell is redrawn as it counts down): only
    // a cell that changes is written and damaged, so the compositor redraws less.
    if (picture != nullptr && picture->known && platform::IsNone(picture->source)) {
        return;
    }
    for (std::int32_t row = y; row < y + height; ++row) {
        std::memset(p.data + static_cast<std::size_t>(row) * p.stride + x, 0,
                    static_cast<std::size_t>(width) * 4);
    }
    if (window) {
        if (picture != nullptr) {
            *picture = CellRecord::Cell{};  // black
        } else {
            ForgetCells(x, y, width, height);
        }
        Damage(x, y, width, height);
    }
}

void CopyBlock(DrawContext dest, std::int32_t dx, std::int32_t dy, std::int32_t width,
               std::int32_t height, DrawContext source, std::int32_t sx, std::int32_t sy) {
    const Pixels to = PixelsOf(dest);
    const Pixels from = PixelsOf(source);
    if (from.data == nullptr || !Clip(to, dx, dy, width, height, sx, sy)) {
        return;  // a context without a bitmap has nothing to copy, as on Windows
    }
    // The source's own edges: what lies outside it is left as it was.
    std::int32_t fx = sx, fy = sy, fw = width, fh = height, tx = dx, ty = dy;
    if (!Clip(from, fx, fy, fw, fh, tx, ty)) {
        return;
    }
    for (std::int32_t row = 0; row < fh; ++row) {
        std::memcpy(to.data + static_cast<std::size_t>(ty + row) * to.stride + tx,
                    from.data + static_cast<std::size_t>(fy + row) * from.stride + fx,
                    static_cast<std::size_t>(fw) * 4);
    }
    if (static_cast<std::uintptr_t>(dest) == unixshared::kWindowContext) {
        const unixshared::MemoryContext* memory = unixshared::FindContext(source);
        CellRecord::Cell* picture = host.cells.WholeCell(tx, ty, fw, fh);
        if (picture != nullptr && memory != nullptr) {
            *picture = CellRecord::Cell{memory->selected, static_cast<std::int16_t>(fx),
                                        static_cast<std::int16_t>(fy)};
        } else {
            ForgetCells(tx, ty, fw, fh);
        }
        Damage(tx, ty, fw, fh);
    }
}

}  // namespace platform
