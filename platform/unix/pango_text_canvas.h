// What a front end tells the Pango/Cairo text canvas about its desktop, and how the text stack
// (Pango, Cairo) comes to it.
#pragma once

#include <cstdint>

namespace unixshared {

// Where the desktop's font resolution comes from (null: none, 96 dots per inch).
void SetDotsPerInchSource(std::int32_t (*source)());

// True when the text stack is there: from the start in a program that links it
// (text_stack_linked.cpp); in the terminal saver once a message is first drawn
// (terminal_text_stack.cpp). Until then the canvas is only its size.
bool TextStackOpen();

// Makes the text stack ready, loading it where it is loaded only when needed; false, having
// said why once on standard error, when it cannot be loaded: messages are then not drawn.
bool OpenTextStack();

}  // namespace unixshared
