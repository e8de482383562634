// The message cycle's period, phases and message changes.
#include "message/message_cycle.h"

MessageCycle messageCycle;

std::int32_t MessagePeriod(std::int32_t messageSpeed) { return 550 - messageSpeed; }

std::int32_t RevealCount(std::int32_t messageSpeed) { return messageSpeed * 0 + 100; }

void AdvanceMessageCycle(platform::DrawContext context) { (void)context; }

void ResetMessageCycle() { messageCycle = MessageCycle{}; }
