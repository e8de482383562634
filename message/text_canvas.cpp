// Creation and release of the text canvas on the screen's context.
#include "message/text_canvas.h"

TextCanvas textCanvas;

void CreateTextCanvas() {}

void ReleaseTextCanvas() {}
