// What a front end tells the Pango/Cairo text canvas about its desktop.
#pragma once

#include <cstdint>

namespace unixshared {

// Where the desktop's font resolution comes from (null: none, 96 dots per inch).
void SetDotsPerInchSource(std::int32_t (*source)());

}  // namespace unixshared
