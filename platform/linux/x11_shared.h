// What the X11 backend files share: the display connection, the objects behind the seam's
// handles (memory contexts, bitmaps, palettes, fonts) and the saver window's picture.
#pragma once

#include <X11/Xlib.h>
#include <cairo.h>
#include <pango/pango-font.h>

#include <cstdint>

#include "platform/handles.h"
#include "platform/sheet.h"

namespace x11 {

struct Connection {
    ::Display* display = nullptr;
    int screen = 0;
    Visual* visual = nullptr;
    int depth = 0;
    ::Window root = 0;
    Colormap colormap = 0;
};

// Opens the display (null name: $DISPLAY) once; later calls keep the first connection. False
// when there is no display.
bool OpenDisplay(const char* name);

// The connection; display is null when none could be opened. Opens $DISPLAY on first use.
Connection& X();

// Closes the connection, releasing every object on the server; for the end of the process and
// for tests.
void CloseDisplay();

// Context handles with a fixed meaning; memory contexts are numbered from kFirstMemoryContext.
constexpr std::uintptr_t kWindowContext = 1;
constexpr std::uintptr_t kScreenContext = 2;
constexpr std::uintptr_t kFirstMemoryContext = 0x100;
constexpr std::uintptr_t kFirstBitmap = 0x200;
constexpr std::uintptr_t kFirstPalette = 0x300;
constexpr std::uintptr_t kFirstFont = 0x400;
// What a fresh memory context holds before a bitmap is selected into it.
constexpr std::uintptr_t kStockBitmap = 0x1FF;

struct MemoryContext {
    bool live = false;
    platform::Bitmap selected{};  // none while the stock bitmap is selected
    platform::Font font{};
};

// A bitmap is a server pixmap (the glyph sheet) or a client image surface (the text canvas).
struct BitmapObject {
    bool live = false;
    Pixmap pixmap = 0;
    cairo_surface_t* surface = nullptr;
    int width = 0;
    int height = 0;
};

struct PaletteObject {
    bool live = false;
    int count = 0;
    platform::PaletteColour colours[256];
};

struct FontObject {
    bool live = false;
    PangoFontDescription* description = nullptr;
};

platform::DrawContext AddContext();
MemoryContext* FindContext(platform::DrawContext context);
void RemoveContext(platform::DrawContext context);

platform::Bitmap AddBitmap(const BitmapObject& bitmap);
BitmapObject* FindBitmap(platform::Bitmap bitmap);
// The bitmap selected into a memory context; null for the stock bitmap or any other context.
BitmapObject* SelectedBitmap(platform::DrawContext context);
void RemoveBitmap(platform::Bitmap bitmap);

platform::Palette AddPalette(const PaletteObject& palette);
PaletteObject* FindPalette(platform::Palette palette);
void RemovePalette(platform::Palette palette);

platform::Font AddFont(PangoFontDescription* description);
FontObject* FindFont(platform::Font font);
void RemoveFont(platform::Font font);

// The server pixel value of a colour in the display's visual (allocated in the colormap once
// for a non-true-colour visual).
unsigned long PixelOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// ---- the saver window's picture (x11_window.cpp) ----

// Gives the window the saver's class and title, by which a running saver is found.
void NameSaverWindow(::Window window);

// The drawable that drawing on the context reaches: the saver's window for the window context,
// the pixmap selected into a memory context; 0 for anything else.
Drawable DrawableOf(platform::DrawContext context);

// Records what a cell of the window now shows, a block at (sx, sy) of source or black (source
// 0), so that an exposure can paint it again without the window being drawn twice per frame.
void NoteWindowCell(int x, int y, int width, int height, Drawable source, int sx, int sy);

// Queues a whole cell's black fill for the frame's one fill request; false when it must be
// drawn at once (not a whole cell of the window).
bool QueueBlank(int x, int y, int width, int height);

// Sends the queued fills when drawing is about to cover a cell that waits for one (or anything
// that is not a whole cell), so the window gets everything in the order it was asked for.
void BeforeDrawing(int x, int y, int width, int height);

// Sends the queued fills now.
void FlushBlanks();

// A graphics context for plain copies, and one that fills with black, at the drawing depth.
GC CopyGC();
GC BlackGC();

// Makes the host window's visual, depth and colormap the ones everything is drawn in.
void UseDrawingVisual(Visual* visual, int depth, Colormap colormap);

// The code of the last X error since the previous call, 0 when none came.
int TakeLastError();

}  // namespace x11
