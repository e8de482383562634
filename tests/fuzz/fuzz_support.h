// What the fuzz targets share: the check that stops a run, the input read a byte at a time, and
// the quiet start-up state.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/core_reset.h"
#include "platform/fake/fake.h"

namespace fuzz {

// A property that does not hold stops the run where it was found.
inline void Check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

// The input read front to back; past its end every byte reads as 0.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t Byte() {
        if (size == 0) {
            return 0;
        }
        --size;
        return *data++;
    }
    void Bytes(void* out, std::size_t n) {
        std::memset(out, 0, n);
        const std::size_t taken = std::min(n, size);
        std::memcpy(out, data, taken);
        data += taken;
        size -= taken;
    }
};

// The core and the fake at start-up, with the fake's call log off: no target reads it, and it
// would grow across runs.
inline void StartQuiet() {
    fake::Reset();
    ResetCore();
    fake::SetRecording(false);
}

}  // namespace fuzz
