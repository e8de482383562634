// The random streams. x^16 + x^14 + x^13 + x^11 + 1 gives the maximal period 65535.
#include "rain/random.h"

#include "platform/system.h"

namespace {

constexpr std::uint16_t kFeedback = 0xB400;
// 65536 over the golden ratio: successive screens' offsets spread over the whole seed range.
constexpr std::uint32_t kScreenSeedStep = 0x9E37;

std::uint32_t seedOffset = 0;

RandomStream rainStream;
RandomStream revealStream;

}  // namespace

std::int32_t RandomStream::Next() {
    if (!seeded) {
        seeded = true;
        state = static_cast<std::uint16_t>((platform::TickCount() + seedOffset) & 0xFFFFu);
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

void SeparateRandomStreams(std::int32_t screenIndex) {
    seedOffset = static_cast<std::uint32_t>(screenIndex) * kScreenSeedStep;
}

void ResetRandomStreams() {
    seedOffset = 0;
    rainStream = RandomStream{};
    revealStream = RandomStream{};
}

RandomStream& RainRandomStream() { return rainStream; }
RandomStream& RevealRandomStream() { return revealStream; }
