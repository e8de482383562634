// Scripted state of the fake registry service: keys below the current user's hive, each with
// its values as the narrow interface sees them, and calls made to fail.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/registry_rule.h"

namespace fake {

// Key and value names in the registry's order, without regard to case.
struct CaselessLess {
    bool operator()(const std::string& a, const std::string& b) const {
        const std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i) {
            const int ca = registryrule::FoldName(a[i]);
            const int cb = registryrule::FoldName(b[i]);
            if (ca != cb) {
                return ca < cb;
            }
        }
        return a.size() < b.size();
    }
};

struct RegistryValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

using RegistryValues = std::map<std::string, RegistryValue, CaselessLess>;

struct RegistryState {
    std::map<std::string, RegistryValues, CaselessLess> keys;  // by path below the hive
    std::int32_t closeStatus = platform::kRegistrySuccess;     // what every close answers
    std::int32_t openStatus = platform::kRegistrySuccess;      // non-zero: every open fails so
    // Value name -> the status its queries or writes fail with; a status of success (0) fails
    // nothing, since a successful call always does what the real one does.
    std::map<std::string, std::int32_t, CaselessLess> queryFailures;
    std::map<std::string, std::int32_t, CaselessLess> writeFailures;
    std::int32_t openKeys = 0;  // opened and not yet closed
};

RegistryState& Registry();

// Stores a value as a write through the narrow interface would, creating the key.
void StoreValue(const std::string& key, const std::string& name, std::uint32_t type,
                const std::vector<std::uint8_t>& data);

// The bytes of a string with its NUL, or of a 32-bit integer, little-endian.
std::vector<std::uint8_t> TextBytes(const std::string& text);
std::vector<std::uint8_t> NumberBytes(std::int32_t v);

}  // namespace fake
