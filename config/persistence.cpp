// Registry persistence of the settings and the message list.
#include "config/persistence.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "config/settings.h"
#include "platform/registry.h"

namespace {

// A text value is offered this buffer first; a larger one is read again into a buffer of the
// size the registry reports for it, so that a value of any size gives its texts.
constexpr std::uint32_t kTextBufferSize = 4096;
// A value that keeps growing between the size asked and the read is given up after this many
// tries.
constexpr int kTextReadTries = 4;
// The save's "Messages" data: every slot's text with its NUL, and the final NUL.
constexpr std::uint32_t kMessagesDataSize = kMessageSlots * kMessageSlotSize + 1;

// The save writes the three flags in an order of its own, bold last, then the later settings.
constexpr const NumericSetting* kSaveOrder[] = {
    &kMessageSpeedSetting, &kGlyphrainSpeedSetting, &kDensitySetting,  &kFontSizeSetting,
    &kPreviewSetting,      &kRandomizeSetting,      &kFontBoldSetting, &kEveryMonitorSetting,
    &kGlyphSizeSetting,    &kRainColorSetting,      &kShowClockSetting};
static_assert(sizeof kSaveOrder == sizeof kNumericSettings, "every numeric setting is saved");

// What a load takes: numbers only from DWORD values, texts only from text values (one text or
// several). A value of any other type counts as missing, so that text is never taken for a
// number nor a number for text.
bool IsNumberType(std::uint32_t type) { return type == platform::kValueDword; }

bool IsTextType(std::uint32_t type) {
    return type == platform::kValueString || type == platform::kValueExpandString ||
           type == platform::kValueMultiString;
}

// Offers exactly 4 bytes. Data of 1 to 3 bytes fills the low-order bytes and the rest stay zero,
// as for an unsigned number of that width; data of no bytes holds no number at all.
bool ReadNumber(platform::RegistryKey key, const char* name, std::int32_t* v) {
    std::uint8_t bytes[4] = {};
    std::uint32_t size = sizeof bytes;
    std::uint32_t type = 0;
    if (platform::QueryValue(key, name, &type, bytes, &size) != platform::kRegistrySuccess ||
        size == 0 || !IsNumberType(type)) {
        return false;
    }
    *v = static_cast<std::int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                   (static_cast<std::uint32_t>(bytes[3]) << 24));
    return true;
}

// Length of the text at data: up to its NUL, or all size bytes when none comes.
std::uint32_t TextLength(const std::uint8_t* data, std::uint32_t size) {
    const void* nul = std::memchr(data, 0, size);
    return nul == nullptr
               ? size
               : static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(nul) - data);
}

// Copies length bytes, cut on a whole character to what the field holds.
void CopyText(char* field, std::uint32_t capacity, std::uint32_t characters,
              const std::uint8_t* text, std::uint32_t length) {
    CopyWholeCharacters(field, capacity, characters, reinterpret_cast<const char*>(text), length);
}

// A text value's bytes: in the caller's buffer, or in one of their own size.
struct TextData {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    std::unique_ptr<std::uint8_t[]> large;
};

// Reads a text value, offering the caller's buffer first and, when the value is larger, a
// buffer of the size reported. False when it cannot be read, is no text (a value may change
// type between two reads), or no buffer of its size can be had, with nothing taken from it.
bool ReadText(platform::RegistryKey key, const char* name, std::uint8_t (&buffer)[kTextBufferSize],
              TextData* out) {
    std::uint32_t size = kTextBufferSize;
    std::uint32_t type = 0;
    std::int32_t status = platform::QueryValue(key, name, &type, buffer, &size);
    if ((status != platform::kRegistrySuccess && status != platform::kRegistryMoreData) ||
        !IsTextType(type)) {
        return false;
    }
    if (status == platform::kRegistrySuccess) {
        out->bytes = buffer;
        out->size = size < kTextBufferSize ? size : kTextBufferSize;
        return true;
    }
    for (int tries = 0; status == platform::kRegistryMoreData && tries < kTextReadTries; ++tries) {
        const std::uint32_t offered = size;
        out->large.reset(new (std::nothrow) std::uint8_t[offered]);
        if (out->large == nullptr) {
            return false;
        }
        status = platform::QueryValue(key, name, &type, out->large.get(), &size);
        if (status == platform::kRegistrySuccess && IsTextType(type)) {
            out->bytes = out->large.get();
            out->size = size < offered ? size : offered;
            return true;
        }
    }
    return false;
}

void LoadMessages(const std::uint8_t* data, std::uint32_t size) {
    std::uint32_t at = 0;
    while (at < size) {
        const std::uint8_t* entry = data + at;
        const std::uint32_t length = TextLength(entry, size - at);
        if (length == 0 || messageList.count >= kMessageSlots) {
            return;
        }
        // An overlong entry keeps its first 63 characters, and one cut off by the data's end
        // keeps what is there, rather than losing the text.
        CopyText(messageList.texts[messageList.count], kMessageSlotSize, kMessageCharacters, entry,
                 length);
        ++messageList.count;
        at += length + 1;
    }
}

// Appends the texts in slot order. An empty text would end the list there on the next load, so
// empty texts are left out.
std::uint32_t BuildMessages(std::uint8_t* data) {
    const std::int32_t count =
        messageList.count < kMessageSlots ? messageList.count : kMessageSlots;
    std::uint32_t length = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const char* text = messageList.texts[i];
        // At most the slot's size less one, whether or not the slot holds its NUL.
        const std::uint32_t n =
            TextLength(reinterpret_cast<const std::uint8_t*>(text), kMessageSlotSize - 1);
        if (n == 0) {
            continue;
        }
        std::memcpy(data + length, text, n);
        length += n + 1;  // the NUL behind it comes from the zero fill
    }
    data[length] = 0;
    return length + 1;
}

bool WriteNumber(platform::RegistryKey key, const char* name, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                   static_cast<std::uint8_t>(u >> 16),
                                   static_cast<std::uint8_t>(u >> 24)};
    return platform::SetValue(key, name, platform::kValueDword, bytes, sizeof bytes) ==
           platform::kRegistrySuccess;
}

}  // namespace

void LoadSettings() {
    platform::RegistryKey key{};
    if (platform::OpenUserKey(kSettingsKey, platform::KeyAccess::Read, &key) !=
        platform::kRegistrySuccess) {
        return;
    }
    for (const NumericSetting* setting : kNumericSettings) {
        std::int32_t v = 0;
        if (!ReadNumber(key, setting->valueName, &v)) {
            continue;
        }
        if (setting->flag) {
            settings.*setting->field = v != 0 ? 1 : 0;
        } else if (InRange(*setting, v)) {
            settings.*setting->field = v;
        }
    }

    std::uint8_t text[kTextBufferSize];
    TextData fontName;
    if (ReadText(key, kFontNameValue, text, &fontName)) {
        // A name longer than a face name can be is cut to 31 characters, as font creation would
        // cut it anyway.
        CopyText(settings.FontName, kFontNameCapacity, kFontNameCharacters, fontName.bytes,
                 TextLength(fontName.bytes, fontName.size));
    }
    TextData messages;
    if (ReadText(key, kMessagesValue, text, &messages)) {
        LoadMessages(messages.bytes, messages.size);
    }
    platform::CloseKey(key);
}

bool SaveSettings() {
    std::uint8_t messages[kMessagesDataSize] = {};
    platform::RegistryKey key{};
    if (platform::OpenUserKey(kSettingsKey, platform::KeyAccess::Write, &key) !=
        platform::kRegistrySuccess) {
        return false;
    }
    bool saved = true;
    for (const NumericSetting* setting : kSaveOrder) {
        saved = WriteNumber(key, setting->valueName, settings.*setting->field) && saved;
    }

    // Written from a terminated copy, so that the NUL is always among the bytes written.
    char fontName[kFontNameCapacity] = {};
    const std::uint32_t nameLength =
        TextLength(reinterpret_cast<const std::uint8_t*>(settings.FontName), kFontNameCapacity - 1);
    std::memcpy(fontName, settings.FontName, nameLength);
    saved = platform::SetValue(key, kFontNameValue, platform::kValueString,
                               reinterpret_cast<const std::uint8_t*>(fontName),
                               nameLength + 1) == platform::kRegistrySuccess &&
            saved;

    const std::uint32_t length = BuildMessages(messages);
    saved = platform::SetValue(key, kMessagesValue, platform::kValueMultiString, messages,
                               length) == platform::kRegistrySuccess &&
            saved;
    // Where the values are kept only once the key is closed, closing tells whether they were.
    return platform::CloseKey(key) == platform::kRegistrySuccess && saved;
}
