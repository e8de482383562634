// The saver window's memory bitmap, which a frame is drawn on and then copied from to the
// window once (win32_window.cpp); the frame's drawing calls (win32_frame.cpp) say what they cover.
#pragma once

#include <windows.h>

namespace win32 {

// Gives the window a memory bitmap of its new client size, which keeps what the old one showed
// where both reach and is black elsewhere; from then on the window's context for a frame is the
// bitmap's, and the frame's end copies what it drew to the window. Without a bitmap (none could
// be made) frames are drawn straight on the window.
void ResizeBackBuffer(HWND window, int width, int height);

// Deletes the memory bitmap: frames are drawn straight on the window again.
void ReleaseBackBuffer();

// Drawing on dc covered the rectangle: when dc is the window's memory bitmap, the part that the
// end of the frame copies to the window grows to hold it.
void NoteDrawn(HDC dc, int left, int top, int right, int bottom);

}  // namespace win32
