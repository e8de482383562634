// The user settings and the message list, process-wide; loaded at start-up, saved by the
// configuration dialog's OK. Each numeric setting is described once, in kNumericSettings.
#pragma once

#include <cstdint>

// Lengths count whole characters of the narrow text (a UTF-8 sequence, or a character of the
// ANSI code page), each of up to 4 bytes; the fields leave room for the longest and the NUL.
// 31 characters: the longest face name fonts take; a longer stored name is cut to it.
constexpr std::int32_t kFontNameCharacters = 31;
constexpr std::int32_t kFontNameCapacity = 128;
constexpr std::int32_t kMessageSlots = 16;
constexpr std::int32_t kMessageCharacters = 63;
constexpr std::int32_t kMessageSlotSize = 256;
static_assert(kFontNameCapacity > kFontNameCharacters * 4);
static_assert(kMessageSlotSize > kMessageCharacters * 4);

// The settings' registry key below the current user's hive, and its value names besides the
// numeric settings' own.
inline constexpr char kSettingsKey[] = "Software\\Brixo\\Glyphrain Screen Saver";
inline constexpr char kFontNameValue[] = "FontName";
inline constexpr char kMessagesValue[] = "Messages";
inline constexpr char kDefaultFontName[] = "MS Sans Serif";

struct Settings {
    // Each field starts at its default from kNumericSettings.
    constexpr Settings();

    std::int32_t MessageSpeed;
    std::int32_t GlyphrainSpeed;  // frame interval in 10 ms steps
    std::int32_t Density;
    std::int32_t FontSize;  // points
    std::int32_t FontBold;
    std::int32_t AlwaysPreview;
    std::int32_t Randomize;
    std::int32_t EveryMonitor;  // 0: the main monitor only
    std::int32_t GlyphSize;     // 0: the display's scale; else the cell's scale in halves
    std::int32_t RainColor;     // the rain's hue, a COLORREF 0x00BBGGRR
    std::int32_t ShowClock;     // 1: the time takes a turn in the message cycle
    char FontName[kFontNameCapacity] = {};
};

// One numeric setting: its registry value, its field, its default and the values a load or the
// dialog's OK accepts (both bounds included). A flag accepts any value, non-zero giving 1.
struct NumericSetting {
    const char* valueName;
    std::int32_t Settings::*field;
    std::int32_t defaultValue;
    std::int32_t minimum;
    std::int32_t maximum;
    bool flag;
};

inline constexpr NumericSetting kMessageSpeedSetting{
    "MessageSpeed", &Settings::MessageSpeed, 150, 50, 500, false};
inline constexpr NumericSetting kGlyphrainSpeedSetting{
    "GlyphrainSpeed", &Settings::GlyphrainSpeed, 5, 1, 10, false};
inline constexpr NumericSetting kDensitySetting{"Density", &Settings::Density, 32, 5, 50, false};
inline constexpr NumericSetting kFontSizeSetting{"FontSize", &Settings::FontSize, 12, 8, 30, false};
inline constexpr NumericSetting kFontBoldSetting{"FontBold", &Settings::FontBold, 1, 0, 1, true};
inline constexpr NumericSetting kPreviewSetting{"Preview", &Settings::AlwaysPreview, 1, 0, 1, true};
inline constexpr NumericSetting kRandomizeSetting{"Randomize", &Settings::Randomize, 0, 0, 1, true};
inline constexpr NumericSetting kEveryMonitorSetting{
    "EveryMonitor", &Settings::EveryMonitor, 1, 0, 1, true};
// 0 (the default) follows the display's scale; 2 to 8 fix it at 1 to 4 in steps of one half.
inline constexpr NumericSetting kGlyphSizeSetting{"GlyphSize", &Settings::GlyphSize, 0, 2, 8,
                                                  false};
// Pure green leaves the sheet's palette as drawn.
inline constexpr std::int32_t kGreenRain = 0x0000FF00;
inline constexpr NumericSetting kRainColorSetting{"RainColor", &Settings::RainColor, kGreenRain,
                                                  0,           0x00FFFFFF,           false};
inline constexpr NumericSetting kShowClockSetting{"ShowClock", &Settings::ShowClock, 0, 0, 1, true};

// Every numeric setting, in the order a load reads them.
inline constexpr const NumericSetting* kNumericSettings[] = {
    &kMessageSpeedSetting, &kGlyphrainSpeedSetting, &kDensitySetting,   &kFontSizeSetting,
    &kFontBoldSetting,     &kPreviewSetting,        &kRandomizeSetting, &kEveryMonitorSetting,
    &kGlyphSizeSetting,    &kRainColorSetting,      &kShowClockSetting};

// True when value lies within the setting's accepted range or is its default (which may stand
// apart from the range, as automatic glyph size does).
constexpr bool InRange(const NumericSetting& setting, std::int32_t value) {
    return value == setting.defaultValue || (value >= setting.minimum && value <= setting.maximum);
}

constexpr Settings::Settings()
    : MessageSpeed(kMessageSpeedSetting.defaultValue),
      GlyphrainSpeed(kGlyphrainSpeedSetting.defaultValue),
      Density(kDensitySetting.defaultValue),
      FontSize(kFontSizeSetting.defaultValue),
      FontBold(kFontBoldSetting.defaultValue),
      AlwaysPreview(kPreviewSetting.defaultValue),
      Randomize(kRandomizeSetting.defaultValue),
      EveryMonitor(kEveryMonitorSetting.defaultValue),
      GlyphSize(kGlyphSizeSetting.defaultValue),
      RainColor(kRainColorSetting.defaultValue),
      ShowClock(kShowClockSetting.defaultValue) {
    for (std::int32_t i = 0; kDefaultFontName[i] != '\0'; ++i) {
        FontName[i] = kDefaultFontName[i];
    }
}

struct MessageList {
    char texts[kMessageSlots][kMessageSlotSize] = {};
    std::int32_t count = 0;
};

extern Settings settings;
extern MessageList messageList;

// Copies the first length bytes of text into a field of capacity bytes with its NUL, cut after
// at most characters whole characters of the narrow text, and sooner where they do not fit, so
// that a cut never leaves half a character behind. Returns the number of bytes kept.
std::uint32_t CopyWholeCharacters(char* field, std::uint32_t capacity, std::uint32_t characters,
                                  const char* text, std::uint32_t length);

// The number of whole characters of the narrow text in its first length bytes.
std::uint32_t CountCharacters(const char* text, std::uint32_t length);

// Both back to their start-up state (defaults, no messages), for tests.
void ResetSettings();
