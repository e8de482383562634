// The process-wide settings and message list.
#include "config/settings.h"

#include <cstring>

#include "platform/system.h"

Settings settings;
MessageList messageList;

void ResetSettings() {
    settings = Settings{};
    messageList = MessageList{};
}

namespace {

// The length of the first length bytes of text cut to at most limit bytes on a whole character.
std::uint32_t WholeCharacterCut(const char* text, std::uint32_t length, std::uint32_t limit) {
    if (length <= limit) {
        return length;
    }
    std::uint32_t at = 0;
    for (;;) {
        const std::int32_t step =
            platform::NarrowCharLength(text + at, static_cast<std::int32_t>(length - at));
        // A backend answers at least one byte, and never more than there are.
        const std::uint32_t whole = step < 1 ? 1u
                                    : static_cast<std::uint32_t>(step) > length - at
                                        ? length - at
                                        : static_cast<std::uint32_t>(step);
        if (at + whole > limit) {
            return at;
        }
        at += whole;
    }
}

}  // namespace

std::uint32_t CopyWholeCharacters(char* field, std::uint32_t capacity, const char* text,
                                  std::uint32_t length) {
    const std::uint32_t kept = WholeCharacterCut(text, length, capacity - 1);
    std::memcpy(field, text, kept);
    field[kept] = '\0';
    return kept;
}
