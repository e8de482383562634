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

// The length in bytes of the character at text, of the length bytes left (at least 1).
std::uint32_t CharacterBytes(const char* text, std::uint32_t length) {
    const std::int32_t step = platform::NarrowCharLength(text, static_cast<std::int32_t>(length));
    // A backend answers at least one byte, and never more than there are.
    return step < 1                                    ? 1u
           : static_cast<std::uint32_t>(step) > length ? length
                                                       : static_cast<std::uint32_t>(step);
}

}  // namespace

std::uint32_t CopyWholeCharacters(char* field, std::uint32_t capacity, std::uint32_t characters,
                                  const char* text, std::uint32_t length) {
    std::uint32_t kept = 0;
    for (std::uint32_t n = 0; n < characters && kept < length; ++n) {
        const std::uint32_t whole = CharacterBytes(text + kept, length - kept);
        if (kept + whole > capacity - 1) {
            break;
        }
        kept += whole;
    }
    std::memcpy(field, text, kept);
    field[kept] = '\0';
    return kept;
}

std::uint32_t CountCharacters(const char* text, std::uint32_t length) {
    std::uint32_t n = 0;
    for (std::uint32_t at = 0; at < length; ++n) {
        at += CharacterBytes(text + at, length - at);
    }
    return n;
}
