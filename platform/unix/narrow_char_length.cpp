// The system seam's narrow characters for every Linux front end: UTF-8, where a byte that
// begins no valid sequence is a character of its own.
#include "platform/system.h"
#include "platform/unix/narrow_text.h"

namespace platform {

std::int32_t NarrowCharLength(const char* text, std::int32_t available) {
    std::uint32_t code;
    const std::size_t used = narrow::DecodeUtf8(reinterpret_cast<const std::uint8_t*>(text),
                                                static_cast<std::size_t>(available), &code);
    return used == 0 ? 1 : static_cast<std::int32_t>(used);
}

}  // namespace platform
