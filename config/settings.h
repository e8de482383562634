// The user settings and the message list, process-wide; loaded at start-up, saved by the
// configuration dialog's OK.
#pragma once

#include <cstdint>

// 31 characters and the NUL: the longest face name fonts take; a longer stored name is cut to it.
constexpr std::int32_t kFontNameCapacity = 32;
constexpr std::int32_t kMessageSlots = 16;
constexpr std::int32_t kMessageSlotSize = 64;  // 63 characters and the NUL

struct Settings {
    std::int32_t MessageSpeed = 150;  // 50..500
    std::int32_t GlyphrainSpeed = 5;  // 1..10, frame interval in 10 ms steps
    std::int32_t Density = 32;        // 5..50
    std::int32_t FontSize = 12;       // 8..30 points
    std::int32_t FontBold = 1;
    std::int32_t AlwaysPreview = 1;
    std::int32_t Randomize = 0;
    char FontName[kFontNameCapacity] = "MS Sans Serif";
};

struct MessageList {
    char texts[kMessageSlots][kMessageSlotSize] = {};
    std::int32_t count = 0;
};

extern Settings settings;
extern MessageList messageList;

// Both back to their start-up state (defaults, no messages), for tests.
void ResetSettings();
