// The message cycle: once per period the next message is rasterized, revealed cell by cell in
// the first half of the period and drawn over the rain, then left for the rain to wash away.
#pragma once

#include <cstdint>

#include "platform/handles.h"

struct MessageCycle {
    std::int32_t cycleCounter = 0;   // frames counted in the current period
    bool started = false;            // cycleCounter has been set on first use
    std::int32_t messageIndex = -1;  // slot of the current message; -1 before the first
};

extern MessageCycle messageCycle;

// Frames per message period (P), from MessageSpeed.
std::int32_t MessagePeriod(std::int32_t messageSpeed);

// Cells revealed per frame in the first half of the period (N), from MessageSpeed.
std::int32_t RevealCount(std::int32_t messageSpeed);

// One frame of the cycle, drawn into the saver window's context after the rain.
void AdvanceMessageCycle(platform::DrawContext context);

// Back to the start-up state, for tests.
void ResetMessageCycle();
