// One way back to the process's start-up state for the whole core, for tests.
#pragma once

// Every core global as it stands when the process starts: instance handle, settings and message
// list, the configuration dialog's buffers, cell grid, random streams, rain columns, glyph sheet,
// text canvas, message canvas and cycle, and the saver's input state. Platform state is not
// touched: a handle the core still holds is forgotten, not released.
void ResetCore();
