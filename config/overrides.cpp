// Settings given for one run, over the stored ones.
#include "config/overrides.h"

#include <cstring>

// Gathers range-checked values and messages in a SettingOverrides, then copies those marked as
// given over settings and messageList. Applied before LoadSettings, they would be overwritten by
// stored values.
SettingOverrides settingOverrides;

namespace {

// Matches by address, so a copy of a setting gives -1 and OverrideSetting refuses it.
std::int32_t IndexOf(const NumericSetting& setting) {
    for (std::int32_t i = 0; i < kNumericSettingCount; ++i) {
        if (kNumericSettings[i] == &setting) {
            return i;
        }
    }
    return -1;
}

}  // namespace

bool OverrideSetting(SettingOverrides& overrides, const NumericSetting& setting,
                     std::int32_t value) {
    const std::int32_t i = IndexOf(setting);
    // InRange also takes the default: GlyphSize 0 passes although its range is 2 to 8.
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
    CopyWholeCharacters(list.texts[list.count], kMessageSlotSize, kMessageCharacters, text,
                        static_cast<std::uint32_t>(std::strlen(text)));
    ++list.count;
    // Set only once a text is stored, so empty texts alone leave the loaded list in place.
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
        // Copies the count too, so no loaded message survives behind a shorter list.
        messageList = settingOverrides.messages;
    }
}

void ResetSettingOverrides() { settingOverrides = SettingOverrides{}; }
