// One animation frame: every visible rain column advances one tick and its dirty cells are
// redrawn from the glyph sheet, then the message cycle draws on top.
#pragma once

#include "platform/handles.h"

// Draws one frame into the saver window. Nothing is cleared: a cell keeps its last picture
// until the rain marks it dirty again.
void RenderFrame(platform::Window window);
