// The registry of the current user: one key opened per operation, values read into the
// caller's buffer and written from it.
#pragma once

#include <cstdint>

#include "platform/handles.h"

namespace platform {

enum class KeyAccess { Read, Write };

// Status codes as the registry reports them.
constexpr std::int32_t kRegistrySuccess = 0;
constexpr std::int32_t kRegistryNotFound = 2;
constexpr std::int32_t kRegistryAccessDenied = 5;
constexpr std::int32_t kRegistryInvalidHandle = 6;
constexpr std::int32_t kRegistryMoreData = 234;

// Value types.
constexpr std::uint32_t kValueString = 1;        // REG_SZ
constexpr std::uint32_t kValueExpandString = 2;  // REG_EXPAND_SZ
constexpr std::uint32_t kValueBinary = 3;        // REG_BINARY
constexpr std::uint32_t kValueDword = 4;         // REG_DWORD
constexpr std::uint32_t kValueMultiString = 7;   // REG_MULTI_SZ

// Opens the key below the current user's hive, creating it and any missing key above it, with
// read (0x20019) or write (0x20006) rights. Returns the status; *key is set on success only.
std::int32_t OpenUserKey(const char* path, KeyAccess access, RegistryKey* key);

// Reads a value. *type, where type is not null, is set to the value's type whenever the value
// is there (success and kRegistryMoreData). *size is the buffer size on entry and the data size
// on return. Data larger than the buffer gives kRegistryMoreData with the size it needs and
// leaves it untouched; no buffer asks for the size only. Text values come as narrow text, their
// sizes in its bytes, whatever form the system keeps them in.
std::int32_t QueryValue(RegistryKey key, const char* name, std::uint32_t* type,
                        std::uint8_t* buffer, std::uint32_t* size);

// Writes a value of the given type, text values from narrow text. Returns the status.
std::int32_t SetValue(RegistryKey key, const char* name, std::uint32_t type,
                      const std::uint8_t* data, std::uint32_t size);

// Closes the key. Returns the status, which tells whether what was written through the key
// has been kept, where a backend keeps it only then.
std::int32_t CloseKey(RegistryKey key);

}  // namespace platform
