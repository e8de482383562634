// The saver window's memory bitmap: a frame is drawn on it and what the frame drew is copied to
// the window in one call at its end. Under Wine every drawing call costs a round trip through
// its GDI, several times more in the 32-bit saver, so the whole cells a frame draws on the
// bitmap are written into its pixels, which is what the calls would give; anything else is
// drawn by the calls themselves (win32_frame.cpp).
#pragma once

#include <windows.h>

namespace win32 {

// Gives the window a memory bitmap of its new client size, which keeps what the old one showed
// where both reach and is black elsewhere. Without one (none could be made, or a display with a
// palette, whose colours only the calls get right) frames are drawn straight on the window.
void ResizeBackBuffer(HWND window, int width, int height);

// Makes the memory bitmap black, as the window is once a grid made anew has it erased.
void ClearBackBuffer();

// Deletes the memory bitmap: frames are drawn straight on the window again.
void ReleaseBackBuffer();

// The bitmap's context for a frame on the window; null when it has none.
HDC BackBufferContext(HWND window);

// The end of a frame whose context was the bitmap's: what it drew goes to the window in one
// copy, in the sheet's colours. False for any other context.
bool PresentBackBuffer(HDC context);

}  // namespace win32
