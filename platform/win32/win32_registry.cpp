// Windows backend of platform/registry.h: keys below HKEY_CURRENT_USER. The NT family keeps
// text values in UTF-16: there the wide calls read and write them, converted to and from the
// core's UTF-8, with sizes in UTF-8 bytes. The 95/98 family keeps the narrow calls.
#include <windows.h>

#include <cstring>
#include <memory>
#include <new>

#include "platform/registry.h"
#include "platform/registry_rule.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_wide.h"

namespace {

// A text value that keeps growing between the size asked and the read is given up after this
// many tries.
constexpr int kReadTries = 4;

// The wide query of a string value, whose size in UTF-16 bytes is known, answered as the
// narrow call answers it, over the value's UTF-8 form.
LONG QueryText(const win32::WideCalls& wide, HKEY key, const wchar_t* name, DWORD bytes,
               std::uint32_t* typeOut, std::uint8_t* buffer, std::uint32_t* size) {
    for (int tries = 0; tries < kReadTries; ++tries) {
        const DWORD units = bytes / sizeof(wchar_t) + 1;
        std::unique_ptr<wchar_t[]> data(new (std::nothrow) wchar_t[units]);
        if (data == nullptr) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        DWORD type = 0;
        DWORD got = units * sizeof(wchar_t);
        const LONG status =
            wide.queryValue(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.get()), &got);
        if (status == ERROR_MORE_DATA) {
            bytes = got;
            continue;
        }
        if (status != ERROR_SUCCESS) {
            return status;
        }
        if (!registryrule::IsStringType(type)) {  // changed meanwhile: its bytes as they are
            return registryrule::AnswerQuery(type,
                                             reinterpret_cast<const std::uint8_t*>(data.get()), got,
                                             typeOut, buffer, size);
        }
        // An odd last byte holds no whole unit, and the narrow call drops it too.
        const win32::NarrowText text(data.get(), got / sizeof(wchar_t));
        if (!text.Made()) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        return registryrule::AnswerQuery(type, reinterpret_cast<const std::uint8_t*>(text.Bytes()),
                                         static_cast<std::uint32_t>(text.Length()), typeOut, buffer,
                                         size);
    }
    return ERROR_MORE_DATA;
}

LONG QueryWide(const win32::WideCalls& wide, HKEY key, const char* name, std::uint32_t* typeOut,
               std::uint8_t* buffer, std::uint32_t* size) {
    const win32::WideText wideName(name);
    if (!wideName.Made()) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    DWORD type = 0;
    DWORD bytes = 0;
    LONG status = wide.queryValue(key, wideName.Units(), nullptr, &type, nullptr, &bytes);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    if (registryrule::IsStringType(type)) {
        return QueryText(wide, key, wideName.Units(), bytes, typeOut, buffer, size);
    }
    bytes = *size;
    status = wide.queryValue(key, wideName.Units(), nullptr, &type, buffer, &bytes);
    *size = bytes;
    if (typeOut != nullptr && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)) {
        *typeOut = type;
    }
    return status;
}

}  // namespace

namespace platform {

std::int32_t OpenUserKey(const char* path, KeyAccess access, RegistryKey* key) {
    const REGSAM rights = access == KeyAccess::Read ? KEY_READ : KEY_WRITE;
    HKEY opened = nullptr;
    LONG status;
    if (const win32::WideCalls* wide = win32::Wide()) {
        const win32::WideText widePath(path);
        if (!widePath.Made()) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        wchar_t noClass[] = L"";
        status = wide->createKey(HKEY_CURRENT_USER, widePath.Units(), 0, noClass,
                                 REG_OPTION_NON_VOLATILE, rights, nullptr, &opened, nullptr);
    } else {
        char noClass[] = "";
        status = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, noClass, REG_OPTION_NON_VOLATILE,
                                 rights, nullptr, &opened, nullptr);
    }
    if (status == ERROR_SUCCESS) {
        *key = win32::From<RegistryKey>(opened);
    }
    return status;
}

std::int32_t QueryValue(RegistryKey key, const char* name, std::uint32_t* type,
                        std::uint8_t* buffer, std::uint32_t* size) {
    if (const win32::WideCalls* wide = win32::Wide()) {
        return QueryWide(*wide, win32::To<HKEY>(key), name, type, buffer, size);
    }
    DWORD stored = 0;
    DWORD bytes = *size;
    const LONG status =
        RegQueryValueExA(win32::To<HKEY>(key), name, nullptr, &stored, buffer, &bytes);
    *size = bytes;
    if (type != nullptr && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)) {
        *type = stored;
    }
    return status;
}

std::int32_t SetValue(RegistryKey key, const char* name, std::uint32_t type,
                      const std::uint8_t* data, std::uint32_t size) {
    const win32::WideCalls* wide = win32::Wide();
    if (wide == nullptr) {
        return RegSetValueExA(win32::To<HKEY>(key), name, 0, type, data, size);
    }
    const win32::WideText wideName(name);
    if (!wideName.Made()) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!registryrule::IsStringType(type)) {
        return wide->setValue(win32::To<HKEY>(key), wideName.Units(), 0, type, data, size);
    }
    const win32::WideText text(reinterpret_cast<const char*>(data), size);
    if (!text.Made()) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    // The registry would count a NUL found just behind string data into it; what is written is
    // exactly the data given.
    text.Units()[text.Length()] = 0xFFFF;
    return wide->setValue(win32::To<HKEY>(key), wideName.Units(), 0, type,
                          reinterpret_cast<const BYTE*>(text.Units()), text.Bytes());
}

std::int32_t CloseKey(RegistryKey key) { return RegCloseKey(win32::To<HKEY>(key)); }

}  // namespace platform
