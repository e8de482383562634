// Registry persistence of the settings and the message list.
#include "config/persistence.h"

#include <cstdint>
#include <cstring>

#include "config/settings.h"
#include "platform/registry.h"

namespace {

constexpr std::uint32_t kTextBufferSize = 4096;
// A text value larger than the first offer is read again into this buffer; a larger one is not
// read at all. Far above what sixteen messages need, so that a list stored by hand still loads.
constexpr std::uint32_t kLargeTextSize = 64 * 1024;
std::uint8_t largeText[kLargeTextSize];

// The save writes the three flags in an order of its own, bold last.
constexpr const NumericSetting* kSaveOrder[] = {
    &kMessageSpeedSetting, &kGlyphrainSpeedSetting, &kDensitySetting, &kFontSizeSetting,
    &kPreviewSetting,      &kRandomizeSetting,      &kFontBoldSetting};

// Offers exactly 4 bytes. Data of 1 to 3 bytes fills the low-order bytes and the rest stay zero,
// as for an unsigned number of that width; data of no bytes holds no number at all.
bool ReadNumber(platform::RegistryKey key, const char* name, std::int32_t* v) {
    std::uint8_t bytes[4] = {};
    std::uint32_t size = sizeof bytes;
    if (platform::QueryValue(key, name, bytes, &size) != platform::kRegistrySuccess || size == 0) {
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

// Copies length bytes, cut on a whole character to what the field holds with its NUL.
void CopyText(char* field, std::uint32_t capacity, const std::uint8_t* text, std::uint32_t length) {
    CopyWholeCharacters(field, capacity, reinterpret_cast<const char*>(text), length);
}

// Reads a text value, offering the 4096-byte buffer first and, when the value is larger, the
// large buffer. On success *data and *size name the bytes read.
bool ReadText(platform::RegistryKey key, const char* name, std::uint8_t (&buffer)[kTextBufferSize],
              const std::uint8_t** data, std::uint32_t* size) {
    *size = kTextBufferSize;
    std::int32_t status = platform::QueryValue(key, name, buffer, size);
    *data = buffer;
    if (status == platform::kRegistryMoreData && *size <= kLargeTextSize) {
        *size = kLargeTextSize;
        status = platform::QueryValue(key, name, largeText, size);
        *data = largeText;
    }
    if (status != platform::kRegistrySuccess) {
        return false;
    }
    const std::uint32_t offered = *data == buffer ? kTextBufferSize : kLargeTextSize;
    *size = *size < offered ? *size : offered;
    return true;
}

void LoadMessages(const std::uint8_t* data, std::uint32_t size) {
    std::uint32_t at = 0;
    while (at < size) {
        const std::uint8_t* entry = data + at;
        const std::uint32_t length = TextLength(entry, size - at);
        if (length == 0 || messageList.count >= kMessageSlots) {
            return;
        }
        // An overlong entry keeps the whole characters of its first 63 bytes, and one cut off
        // by the data's end keeps what is there, rather than losing the text.
        CopyText(messageList.texts[messageList.count], kMessageSlotSize, entry, length);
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
        // At most 63 bytes, whether or not the slot holds its NUL.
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

void WriteNumber(platform::RegistryKey key, const char* name, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                   static_cast<std::uint8_t>(u >> 16),
                                   static_cast<std::uint8_t>(u >> 24)};
    platform::SetValue(key, name, platform::kValueDword, bytes, sizeof bytes);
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
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    if (ReadText(key, kFontNameValue, text, &data, &size)) {
        // A name longer than a face name can be is cut to 31 bytes, as font creation would cut
        // it anyway.
        CopyText(settings.FontName, kFontNameCapacity, data, TextLength(data, size));
    }
    if (ReadText(key, kMessagesValue, text, &data, &size)) {
        LoadMessages(data, size);
    }
    platform::CloseKey(key);
}

void SaveSettings() {
    std::uint8_t messages[kTextBufferSize] = {};
    platform::RegistryKey key{};
    if (platform::OpenUserKey(kSettingsKey, platform::KeyAccess::Write, &key) !=
        platform::kRegistrySuccess) {
        return;
    }
    for (const NumericSetting* setting : kSaveOrder) {
        WriteNumber(key, setting->valueName, settings.*setting->field);
    }

    // Written from a terminated copy, so that the NUL is always among the bytes written.
    char fontName[kFontNameCapacity] = {};
    const std::uint32_t nameLength =
        TextLength(reinterpret_cast<const std::uint8_t*>(settings.FontName), kFontNameCapacity - 1);
    std::memcpy(fontName, settings.FontName, nameLength);
    platform::SetValue(key, kFontNameValue, platform::kValueString,
                       reinterpret_cast<const std::uint8_t*>(fontName), nameLength + 1);

    const std::uint32_t length = BuildMessages(messages);
    platform::SetValue(key, kMessagesValue, platform::kValueMultiString, messages, length);
    platform::CloseKey(key);
}
