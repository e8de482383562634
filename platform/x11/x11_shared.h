// What the X11 front end's files share: the display connection, the drawing objects (common to
// every Linux front end) and the saver window's picture.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include "platform/handles.h"
#include "platform/unix/drawing_objects.h"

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

// Closes the connection, releasing every object on the server and every drawing object; for
// the end of the process and for tests.
void CloseDisplay();

// The X11 files name the shared drawing objects as their own.
using unixshared::AddBitmap;
using unixshared::AddContext;
using unixshared::AddFont;
using unixshared::AddPalette;
using unixshared::BitmapObject;
using unixshared::FindBitmap;
using unixshared::FindContext;
using unixshared::FindFont;
using unixshared::FindPalette;
using unixshared::FontObject;
using unixshared::kFirstBitmap;
using unixshared::kFirstFont;
using unixshared::kFirstMemoryContext;
using unixshared::kFirstPalette;
using unixshared::kScreenContext;
using unixshared::kStockBitmap;
using unixshared::kWindowContext;
using unixshared::MemoryContext;
using unixshared::PaletteObject;
using unixshared::RemoveBitmap;
using unixshared::RemoveContext;
using unixshared::RemoveFont;
using unixshared::RemovePalette;
using unixshared::SelectedBitmap;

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
// Drawing that is not one whole cell leaves the cells it touches unknown.
void NoteWindowCell(int x, int y, int width, int height, Drawable source, int sx, int sy);

// A block of a bitmap's pixmap that a cell is to show (source 0: black), and the pixmap's size.
struct SheetBlock {
    Drawable source = 0;
    int sx = 0;
    int sy = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
};

enum class CellDrawing {
    Shown,   // the cell is known to show it already: nothing to send
    Queued,  // noted, and queued for the frame's fills
    AtOnce,  // noted, with what waited under it sent: the caller draws it now
};

// What becomes of a block that a frame draws on the window. Whole cells are queued for the
// frame's fills: one request for the black cells and one for the cells of each block, which
// fills them with that block as its tile. Anything else, and blocks that are not on the grid of
// blocks of the one source the fills are made from, is drawn at once, after what it covers.
CellDrawing QueueCell(int x, int y, int width, int height, const SheetBlock& block);

// Sends the queued fills now.
void FlushCells();

// Forgets, and frees on the server, the tiles made from a pixmap that is going away (0: any).
void ForgetTiles(unsigned long source);

// A graphics context for plain copies, and one that fills with black, at the drawing depth.
GC CopyGC();
GC BlackGC();

// Makes the host window's visual, depth and colormap the ones everything is drawn in.
void UseDrawingVisual(Visual* visual, int depth, Colormap colormap);

// The code of the last X error since the previous call, 0 when none came.
int TakeLastError();

}  // namespace x11
