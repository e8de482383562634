// Settings given for one run (a screen-saver host's options): they stand over the stored
// settings in saver mode and are never saved.
#pragma once

#include <cstdint>

#include "config/settings.h"

constexpr std::int32_t kNumericSettingCount =
    static_cast<std::int32_t>(sizeof kNumericSettings / sizeof kNumericSettings[0]);

struct SettingOverrides {
    bool given[kNumericSettingCount] = {};  // by the order of kNumericSettings
    std::int32_t values[kNumericSettingCount] = {};
    MessageList messages;  // replaces the stored list when messagesGiven
    bool messagesGiven = false;
};

extern SettingOverrides settingOverrides;

// Sets setting to value in overrides; false, with nothing set, when the value lies outside the
// setting's range (a flag takes 0 or 1).
bool OverrideSetting(SettingOverrides& overrides, const NumericSetting& setting,
                     std::int32_t value);

// Adds a message to overrides; the messages given replace the stored list. An empty text adds
// nothing, a longer one is shortened to its first 63 characters without splitting one. False when
// 16 messages are given already.
bool OverrideMessage(SettingOverrides& overrides, const char* text);

// Puts settingOverrides over the loaded settings; called after LoadSettings in saver mode.
void ApplySettingOverrides();

// No settings given, the state at start-up, for tests.
void ResetSettingOverrides();
