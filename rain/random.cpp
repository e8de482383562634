// The random streams. x^16 + x^14 + x^13 + x^11 + 1 gives the maximal period 65535.
#include "rain/random.h"

#include "platform/system.h"

namespace {

constexpr std::uint16_t kFeedback = 0xB400;

RandomStream rainStream;
RandomStream revealStream;

}  // namespace

std::int32_t RandomStream::Next() {
    if (!seeded) {
        seeded = true;
        state = static_cast<std::uint16_t>(platform::TickCount() & 0xFFFFu);
    }
    // A seed of 0 stays 0 for ever; it is deliberately not corrected.
    if (state & 1u) {
        state = static_cast<std::uint16_t>((state >> 1) ^ kFeedback);
    } else {
        state = static_cast<std::uint16_t>(state >> 1);
    }
    return static_cast<std::int32_t>(state);
}

std::int32_t NextRandom() { return rainStream.Next(); }

std::int32_t NextRevealRandom() { return revealStream.Next(); }

void ResetRandomStreams() {
    rainStream = RandomStream{};
    revealStream = RandomStream{};
}

RandomStream& RainRandomStream() { return rainStream; }
RandomStream& RevealRandomStream() { return revealStream; }
