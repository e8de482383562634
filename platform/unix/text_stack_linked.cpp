// The text stack in a program that links Pango and Cairo: there from the start.
#include "platform/unix/pango_text_canvas.h"

namespace unixshared {

bool TextStackOpen() { return true; }

bool OpenTextStack() { return true; }

}  // namespace unixshared
