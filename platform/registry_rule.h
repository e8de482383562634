// How every stand-in for the registry answers, in one place: a narrow query over stored bytes
// and the table of open key handles. Platform-free and header-only, so the in-memory backend,
// the Linux settings file and the Windows test that holds the rule against the real registry
// all use this same code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/handles.h"
#include "platform/registry.h"

namespace registryrule {

// Key and value names compare without regard to ASCII case, as the registry's do; this is
// the byte a name's character compares as.
constexpr int FoldName(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? u - 'a' + 'A' : u;
}

constexpr bool IsStringType(std::uint32_t type) {
    return type == platform::kValueString || type == platform::kValueExpandString ||
           type == platform::kValueMultiString;
}

// A narrow query of `length` stored bytes of the given type into buffer (*size bytes), as the
// registry answers it: the type told wherever it is asked for; data larger than the buffer
// gives "more data" with the size needed and leaves the buffer alone; string data without a
// final NUL gets one behind it when the buffer has room, which the size leaves out; a missing
// buffer asks for the size only.
inline std::int32_t AnswerQuery(std::uint32_t type, const std::uint8_t* data, std::uint32_t length,
                                std::uint32_t* typeOut, std::uint8_t* buffer, std::uint32_t* size) {
    if (typeOut != nullptr) {
        *typeOut = type;
    }
    if (buffer != nullptr && length > 0) {
        if (length > *size) {
            *size = length;
            return platform::kRegistryMoreData;
        }
        std::memcpy(buffer, data, length);
        if (IsStringType(type) && length < *size && buffer[length - 1] != 0) {
            buffer[length] = 0;
        }
    }
    *size = length;
    return platform::kRegistrySuccess;
}

// The open keys of a backend: a fixed number of slots, each holding the backend's record of one
// open key. A handle names its slot and the opening that filled it, so a handle kept after its
// key was closed is refused even once the slot is reused.
// More keys open at once than the core ever holds (one).
constexpr std::size_t kOpenKeyLimit = 8;

template <typename Record, std::size_t Capacity = kOpenKeyLimit>
class KeyTable {
public:
    struct Slot {
        Record record{};
        platform::KeyAccess access = platform::KeyAccess::Read;
        std::uintptr_t serial = 0;  // 0: free
    };

    // A new handle for the record, or none when every slot is in use.
    platform::RegistryKey Open(platform::KeyAccess access, Record record) {
        for (std::size_t i = 0; i < Capacity; ++i) {
            if (slots_[i].serial == 0) {
                serial_ = serial_ < kLastSerial ? serial_ + 1 : 1;
                slots_[i] = Slot{std::move(record), access, serial_};
                ++open_;
                return static_cast<platform::RegistryKey>(serial_ * Capacity + i + 1);
            }
        }
        return platform::RegistryKey{};
    }

    Slot* Find(platform::RegistryKey key) {
        const auto value = static_cast<std::uintptr_t>(key);
        if (value == 0) {
            return nullptr;
        }
        const std::size_t index = (value - 1) % Capacity;
        const std::uintptr_t serial = (value - 1) / Capacity;
        Slot& slot = slots_[index];
        return slot.serial != 0 && slot.serial == serial ? &slot : nullptr;
    }

    // The status a query through key gets before the value is looked at: success with *slot
    // set, or the invalid-handle status.
    std::int32_t ForQuery(platform::RegistryKey key, Slot** slot) {
        *slot = Find(key);
        return *slot != nullptr ? platform::kRegistrySuccess : platform::kRegistryInvalidHandle;
    }

    // Likewise for a write: a key opened to read refuses it, as the registry does.
    std::int32_t ForWrite(platform::RegistryKey key, Slot** slot) {
        const std::int32_t status = ForQuery(key, slot);
        if (status == platform::kRegistrySuccess && (*slot)->access != platform::KeyAccess::Write) {
            return platform::kRegistryAccessDenied;
        }
        return status;
    }

    void Close(Slot& slot) {
        slot = Slot{};
        --open_;
    }

    std::int32_t OpenCount() const { return open_; }

    void Reset() { *this = KeyTable{}; }

private:
    // The largest serial whose handles still fit the handle's width.
    static constexpr std::uintptr_t kLastSerial = (UINTPTR_MAX - Capacity) / Capacity;

    Slot slots_[Capacity]{};
    std::uintptr_t serial_ = 0;
    std::int32_t open_ = 0;
};

}  // namespace registryrule
