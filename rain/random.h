// The two pseudo-random streams: a 16-bit Galois shift register each, seeded lazily from the
// tick count at its own first call.
#pragma once

#include <cstdint>

struct RandomStream {
    std::uint16_t state = 0;
    bool seeded = false;

    // One step: returns the new register value, 0..65535.
    std::int32_t Next();
};

// Shared by the rain and the message cycle.
std::int32_t NextRandom();

// Picks the message cells to reveal; nothing else draws from it.
std::int32_t NextRevealRandom();

// For a process that draws one of several screens started together: both streams seed from
// the tick count plus an offset of the screen's own, so that screens whose first draws fall in
// the same millisecond never share a stream. Screen 0, the start-up value, seeds from the tick
// count alone. Call before the first draw.
void SeparateRandomStreams(std::int32_t screenIndex);

// Both streams back to unseeded, for tests.
void ResetRandomStreams();

// Read access to the streams' state, for tests and benchmarks.
RandomStream& RainRandomStream();
RandomStream& RevealRandomStream();
