// Windows backend of platform/registry.h: keys below HKEY_CURRENT_USER through the narrow
// registry calls.
#include <windows.h>

#include "platform/registry.h"
#include "platform/win32/win32_handles.h"

namespace platform {

// Gives access to values under the current user's registry hive, passing each Win32 status
// straight back, so 0 means success. A key obtained from OpenUserKey serves QueryValue or
// SetValue, according to the access asked for, until CloseKey releases it.
std::int32_t OpenUserKey(const char* path, KeyAccess access, RegistryKey* key) {
    char noClass[] = "";
    HKEY opened = nullptr;
    // Creates the key if it is missing, even for Read; on failure *key keeps its old value.
    const LONG status = RegCreateKeyExA(
        HKEY_CURRENT_USER, path, 0, noClass, REG_OPTION_NON_VOLATILE,
        access == KeyAccess::Read ? KEY_READ : KEY_WRITE, nullptr, &opened, nullptr);
    if (status == ERROR_SUCCESS) {
        *key = win32::From<RegistryKey>(opened);
    }
    return status;
}

std::int32_t QueryValue(RegistryKey key, const char* name, std::uint8_t* buffer,
                        std::uint32_t* size) {
    // In: the buffer's capacity. Out: the bytes stored, or the size needed when the status is
    // ERROR_MORE_DATA.
    DWORD bytes = *size;
    const LONG status =
        RegQueryValueExA(win32::To<HKEY>(key), name, nullptr, nullptr, buffer, &bytes);
    *size = bytes;
    return status;
}

std::int32_t SetValue(RegistryKey key, const char* name, std::uint32_t type,
                      const std::uint8_t* data, std::uint32_t size) {
    return RegSetValueExA(win32::To<HKEY>(key), name, 0, type, data, size);
}

void CloseKey(RegistryKey key) { RegCloseKey(win32::To<HKEY>(key)); }

}  // namespace platform
