// Fake registry service: keys and values in memory, opened through numbered handles.
#include <string>

#include "platform/fake/fake.h"
#include "platform/registry.h"
#include "platform/registry_rule.h"

namespace fake {

namespace {

// Keeps the registry as a map from key path to values, with a table of handles that point straight
// into that map. OpenUserKey finds or creates a path's values and gives a handle; QueryValue and
// SetValue resolve the handle first, then apply any scripted failure for the value's name, and
// only then touch the stored data. StoreValue lets scripts fill the map without a handle and
// without meeting the scripted failures.
RegistryState state;
// Each open key's values; map nodes stay put until the registry is reset.
registryrule::KeyTable<RegistryValues*> handles;

// Creates the key and every missing key above it.
RegistryValues& CreateKey(const std::string& path) {
    // Each backslash ends one parent path, and operator[] adds a key only where it is missing. For
    // A\B\C the loop touches A and A\B, and the return below adds A\B\C itself; existing keys keep
    // their values.
    for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1)) {
        state.keys[path.substr(0, at)];
    }
    return state.keys[path];
}

}  // namespace

RegistryState& Registry() { return state; }

// Both must go together: the handles point at values inside the state's map, which the assignment
// destroys, so a handle kept past it would lead to freed memory.
void ResetRegistry() {
    state = RegistryState{};
    handles.Reset();
}

void StoreValue(const std::string& key, const std::string& name, std::uint32_t type,
                const std::vector<std::uint8_t>& data) {
    // Replaces type and data as a whole, so nothing of an earlier, longer value remains.
    CreateKey(key)[name] = RegistryValue{type, data};
}

std::vector<std::uint8_t> TextBytes(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The NUL counts as data: "ab" gives three bytes, 61 62 00 in hex.
    bytes.push_back(0);
    return bytes;
}

std::vector<std::uint8_t> NumberBytes(std::int32_t v) {
    // Going through unsigned keeps the bit pattern of negative numbers for the shifts: -2 becomes
    // FE FF FF FF.
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
            static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
}

}  // namespace fake

namespace platform {

std::int32_t OpenUserKey(const char* path, KeyAccess access, RegistryKey* key) {
    fake::Record([&] {
        return std::string("OpenUserKey(") + path +
               (access == KeyAccess::Read ? ",read)" : ",write)");
    });
    // A scripted failure comes before any key is created, and leaves *key unwritten.
    if (fake::state.openStatus != kRegistrySuccess) {
        return fake::state.openStatus;
    }
    // The path is created whatever the access, even for reading, and before the table can refuse a
    // handle; a refused open therefore still leaves the key behind.
    const RegistryKey opened = fake::handles.Open(access, &fake::CreateKey(path));
    if (IsNone(opened)) {
        return kRegistryAccessDenied;  // more keys open than any caller holds
    }
    fake::state.openKeys = fake::handles.OpenCount();
    *key = opened;
    return kRegistrySuccess;
}

std::int32_t QueryValue(RegistryKey key, const char* name, std::uint32_t* type,
                        std::uint8_t* buffer, std::uint32_t* size) {
    // Recorded ahead of the answer, so the text shows the size the caller passed in; AnswerQuery
    // is handed the same pointer.
    fake::Record(
        [&] { return std::string("QueryValue(") + name + "," + std::to_string(*size) + ")"; });
    decltype(fake::handles)::Slot* open = nullptr;
    if (const std::int32_t status = fake::handles.ForQuery(key, &open);
        status != kRegistrySuccess) {
        return status;
    }
    // Every success is answered from the stored value, so that it reports the size as the real
    // registry always does; a scripted status of success only names no failure.
    const auto failure = fake::state.queryFailures.find(name);
    if (failure != fake::state.queryFailures.end() && failure->second != kRegistrySuccess) {
        return failure->second;
    }
    // A missing value is looked up without being added, so a query never changes the key.
    const auto found = open->record->find(name);
    if (found == open->record->end()) {
        return kRegistryNotFound;
    }
    const fake::RegistryValue& value = found->second;
    return registryrule::AnswerQuery(value.type, value.data.data(),
                                     static_cast<std::uint32_t>(value.data.size()), type, buffer,
                                     size);
}

std::int32_t SetValue(RegistryKey key, const char* name, std::uint32_t type,
                      const std::uint8_t* data, std::uint32_t size) {
    fake::Record([&] {
        return std::string("SetValue(") + name + "," + std::to_string(type) + "," +
               std::to_string(size) + ")";
    });
    decltype(fake::handles)::Slot* open = nullptr;
    if (const std::int32_t status = fake::handles.ForWrite(key, &open);
        status != kRegistrySuccess) {
        return status;
    }
    const auto failure = fake::state.writeFailures.find(name);
    // Leaves before the assignment, so a failed write keeps the old value.
    if (failure != fake::state.writeFailures.end() && failure->second != kRegistrySuccess) {
        return failure->second;
    }
    (*open->record)[name] = fake::RegistryValue{type, {data, data + size}};
    return kRegistrySuccess;
}

std::int32_t CloseKey(RegistryKey key) {
    fake::Record("CloseKey()");
    auto* open = fake::handles.Find(key);
    if (open == nullptr) {
        return kRegistryInvalidHandle;
    }
    // The handle is closed whatever closeStatus says: a scripted close failure changes only the
    // answer, not the count of open keys.
    fake::handles.Close(*open);
    fake::state.openKeys = fake::handles.OpenCount();
    return fake::state.closeStatus;
}

}  // namespace platform
