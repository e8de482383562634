// Fake registry service: keys and values in memory, opened through numbered handles.
#include <string>

#include "platform/fake/fake.h"
#include "platform/registry.h"

namespace fake {

namespace {

struct OpenKey {
    RegistryValues* values;  // map nodes stay put until the registry is reset
    platform::KeyAccess access;
    bool open;
};

RegistryState state;
std::vector<OpenKey> handles;  // a key handle is its index + 1

OpenKey* Find(platform::RegistryKey key) {
    const auto index = static_cast<std::size_t>(key);
    if (index == 0 || index > handles.size() || !handles[index - 1].open) {
        return nullptr;
    }
    return &handles[index - 1];
}

// Creates the key and every missing key above it.
RegistryValues& CreateKey(const std::string& path) {
    for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1)) {
        state.keys[path.substr(0, at)];
    }
    return state.keys[path];
}

}  // namespace

RegistryState& Registry() { return state; }

void ResetRegistry() {
    state = RegistryState{};
    handles.clear();
}

void StoreValue(const std::string& key, const std::string& name, std::uint32_t type,
                const std::vector<std::uint8_t>& data) {
    CreateKey(key)[name] = RegistryValue{type, data};
}

std::vector<std::uint8_t> TextBytes(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

std::vector<std::uint8_t> NumberBytes(std::int32_t v) {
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
    if (fake::state.openStatus != kRegistrySuccess) {
        return fake::state.openStatus;
    }
    fake::handles.push_back({&fake::CreateKey(path), access, true});
    ++fake::state.openKeys;
    *key = static_cast<RegistryKey>(fake::handles.size());
    return kRegistrySuccess;
}

std::int32_t QueryValue(RegistryKey key, const char* name, std::uint8_t* buffer,
                        std::uint32_t* size) {
    fake::Record(
        [&] { return std::string("QueryValue(") + name + "," + std::to_string(*size) + ")"; });
    const fake::OpenKey* open = fake::Find(key);
    if (open == nullptr) {
        return 6;  // an invalid handle
    }
    // Every success is answered from the stored value, so that it reports the size as the real
    // registry always does; a scripted status of success only names no failure.
    const auto failure = fake::state.queryFailures.find(name);
    if (failure != fake::state.queryFailures.end() && failure->second != kRegistrySuccess) {
        return failure->second;
    }
    const auto found = open->values->find(name);
    if (found == open->values->end()) {
        return kRegistryNotFound;
    }
    return fake::AnswerQuery(found->second, buffer, size);
}

std::int32_t SetValue(RegistryKey key, const char* name, std::uint32_t type,
                      const std::uint8_t* data, std::uint32_t size) {
    fake::Record([&] {
        return std::string("SetValue(") + name + "," + std::to_string(type) + "," +
               std::to_string(size) + ")";
    });
    const fake::OpenKey* open = fake::Find(key);
    if (open == nullptr) {
        return 6;
    }
    if (open->access != KeyAccess::Write) {
        return kRegistryAccessDenied;  // as a key opened with read rights answers
    }
    const auto failure = fake::state.writeFailures.find(name);
    if (failure != fake::state.writeFailures.end() && failure->second != kRegistrySuccess) {
        return failure->second;
    }
    (*open->values)[name] = fake::RegistryValue{type, {data, data + size}};
    return kRegistrySuccess;
}

void CloseKey(RegistryKey key) {
    fake::Record("CloseKey()");
    if (fake::OpenKey* open = fake::Find(key)) {
        open->open = false;
        --fake::state.openKeys;
    }
}

}  // namespace platform
