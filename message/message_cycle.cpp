// The message cycle's period, phases and message changes.
#include "message/message_cycle.h"

#include <algorithm>
#include <cstring>

#include "config/settings.h"
#include "message/message_canvas.h"
#include "platform/system.h"
#include "rain/random.h"
#include "render/glyph_sheet.h"

// Times the message overlay by counting frames. Each call with messages present advances one
// shared counter, which decides when the reveal mask is emptied, when the next message is
// rasterized and when more cells are revealed. Drawing comes last, so it shows that frame's
// changes.
MessageCycle messageCycle;

std::int32_t MessagePeriod(std::int32_t messageSpeed) { return 550 - messageSpeed; }

std::int32_t RevealCount(std::int32_t messageSpeed) {
    // The truncations fix N exactly; within 50..500 nothing overflows.
    const std::int32_t a = (messageSpeed - 50) * 65536;
    // The fraction dropped here carries through: speed 150 gives b 13107, c 78643 and d 35389350,
    // so the result is 539 + 100 = 639, where exact arithmetic would give 640.
    const std::int32_t b = a / 500;
    const std::int32_t c = b + 65536;
    const std::int32_t d = c * 3 * messageSpeed;
    return (d >> 16) + 100;
}

void AdvanceMessageCycle(platform::DrawContext context) {
    const std::int32_t period = MessagePeriod(settings.MessageSpeed);
    const std::int32_t half = period / 2;
    // The time, when shown, takes the turn after the last stored message.
    const std::int32_t stored = std::clamp(messageList.count, 0, kMessageSlots);
    const std::int32_t count = stored + (settings.ShowClock != 0 ? 1 : 0);
    if (count <= 0) {
        return;
    }
    if (!messageCycle.started) {
        messageCycle.started = true;
        messageCycle.cycleCounter = half;
    }
    const std::int32_t old = messageCycle.cycleCounter++;
    if (old == half) {
        messageCanvas.ClearRevealMask();
    }
    if (messageCycle.cycleCounter == period) {
        if (settings.Randomize != 0) {
            messageCycle.messageIndex = NextRandom() % count;
        } else if (++messageCycle.messageIndex >= count) {
            messageCycle.messageIndex = 0;
        }
        // A slot is 64 bytes; the copy guarantees its terminator whatever was loaded into it.
        char slot[kMessageSlotSize];
        if (messageCycle.messageIndex >= stored) {
            platform::FormatLocalTime(slot, sizeof slot);  // the time as its turn comes
        } else {
            std::memcpy(slot, messageList.texts[messageCycle.messageIndex], sizeof slot);
        }
        slot[sizeof slot - 1] = '\0';
        messageCanvas.RasterizeMessage(slot, settings.FontSize);
        messageCycle.cycleCounter = 0;
    }
    if (messageCycle.cycleCounter < half) {
        messageCanvas.RevealCells(RevealCount(settings.MessageSpeed));
    }
    messageCanvas.DrawRevealedCells(context, glyphSheet.memoryContext);
}

void ResetMessageCycle() { messageCycle = MessageCycle{}; }
