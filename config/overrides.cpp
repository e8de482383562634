// Settings given for one run, over the stored ones.
#include "config/overrides.h"

#include <cstring>

SettingOverrides settingOverrides;

namespace {

std::int32_t IndexOf(const NumericSetting& setting) {
    for (std::int32_t i = 0; i < kNumericSettingCount; ++i) {
        if (kNumericSettings[i] == &setting) {
            return i;
        }
    }
    return -1;
}

// The length of text cut to limit bytes, backing off a UTF-8 character that would be split.
std::size_t CutLength(const char* text, std::size_t limit) {
    std::size_t length = 0;
    while (length <= limit && text[length] != '\0') {
        ++length;
    }
    if (length <= limit) {
        return length;
    }
    length = limit;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    return length;
}

}  // namespace

bool OverrideSetting(SettingOverrides& overrides, const NumericSetting& setting,
                     std::int32_t value) {
    const std::int32_t i = IndexOf(setting);
    if (i < 0 || !InRange(setting, value)) {
        return false;
    }
    overrides.given[i] = true;
    overrides.values[i] = value;
    return true;
}

bool OverrideMessage(SettingOverrides& overrides, const char* text) {
    MessageList& list = overrides.messages;
    if (text == nullptr || text[0] == '\0') {
        return true;
    }
    if (list.count >= kMessageSlots) {
        return false;
    }
    const std::size_t length = CutLength(text, kMessageSlotSize - 1);
    std::memcpy(list.texts[list.count], text, length);
    list.texts[list.count][length] = '\0';
    ++list.count;
    overrides.messagesGiven = true;
    return true;
}

void ApplySettingOverrides() {
    for (std::int32_t i = 0; i < kNumericSettingCount; ++i) {
        if (settingOverrides.given[i]) {
            settings.*kNumericSettings[i]->field = settingOverrides.values[i];
        }
    }
    if (settingOverrides.messagesGiven) {
        messageList = settingOverrides.messages;
    }
}

void ResetSettingOverrides() { settingOverrides = SettingOverrides{}; }
