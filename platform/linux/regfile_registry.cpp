// Linux backend of platform/registry.h: the current user's registry as a registry-editor export
// file (platform/linux/regfile_format.h). Every open reads the file; closing a key that was
// written replaces the file atomically, keeping a file it could not read beside it first.
#include "platform/linux/regfile_registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/linux/regfile_format.h"
#include "platform/registry.h"

namespace {

constexpr char kHive[] = "HKEY_CURRENT_USER\\";
constexpr int kMaxOpenKeys = 4;

struct OpenKey {
    bool open = false;
    platform::KeyAccess access = platform::KeyAccess::Read;
    std::string path;  // hive included
    regfile::Document document;
    bool existed = false;  // a file was there when the key was opened
    bool changed = false;
};

OpenKey keys[kMaxOpenKeys];

OpenKey* Find(platform::RegistryKey key) {
    const auto index = static_cast<std::size_t>(key);
    if (index == 0 || index > kMaxOpenKeys || !keys[index - 1].open) {
        return nullptr;
    }
    return &keys[index - 1];
}

std::string Directory(const std::string& file) { return file.substr(0, file.rfind('/')); }

// Creates the directory and the missing ones above it, private to the user.
bool MakeDirectories(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash))) {
        return false;
    }
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Reads the whole file; false when there is none or it cannot be read. A file larger than the
// format's limit is read only up to just beyond it, which the parser refuses.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bytes->clear();
    std::uint8_t chunk[16384];
    while (bytes->size() <= regfile::kMaxFileSize) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + n);
    }
    close(fd);
    return true;
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes bytes to path through a temporary file in the same directory: flushed to disk, then
// renamed over it, so a reader sees the old file or the new one, never a part.
bool ReplaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes, mode_t mode) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    fchmod(fd, mode);
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Keeps the file as it is under a dated name beside it, never over an earlier one.
bool KeepAside(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(path, &bytes)) {
        return true;  // nothing to keep
    }
    char stamp[32];
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int n = 0; n < 100; ++n) {
        std::string aside = path + ".unreadable-" + stamp;
        if (n > 0) {
            aside += "-" + std::to_string(n);
        }
        const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        const bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
        return close(fd) == 0 && ok;
    }
    return false;
}

void Save(OpenKey& key) {
    const std::string file = regfile::SettingsFilePath();
    mode_t mode = 0600;
    struct stat info {};
    if (stat(file.c_str(), &info) == 0) {
        mode = info.st_mode & 07777;
    }
    // A file that could not be read in full is never lost: the old one stays beside the new.
    if (key.existed && key.document.damaged && !KeepAside(file)) {
        return;
    }
    ReplaceFile(file, regfile::Serialize(key.document), mode);
}

}  // namespace

namespace regfile {

std::string SettingsFilePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            const passwd* user = getpwuid(getuid());
            home = user != nullptr ? user->pw_dir : "/";
        }
        base = std::string(home) + "/.config";
    }
    return base + "/glyphrain/settings.reg";
}

}  // namespace regfile

namespace platform {

std::int32_t OpenUserKey(const char* path, KeyAccess access, RegistryKey* key) {
    int slot = 0;
    while (slot < kMaxOpenKeys && keys[slot].open) {
        ++slot;
    }
    if (slot == kMaxOpenKeys || path == nullptr) {
        return kRegistryAccessDenied;
    }
    const std::string file = regfile::SettingsFilePath();
    // Writing needs the folder; reading never creates anything: an absent key reads as empty.
    if (access == KeyAccess::Write && !MakeDirectories(Directory(file))) {
        return kRegistryAccessDenied;
    }
    OpenKey& open = keys[slot];
    open = OpenKey{};
    std::vector<std::uint8_t> bytes;
    open.existed = ReadFile(file, &bytes);
    open.document = regfile::Parse(bytes.data(), bytes.size());
    if (!open.existed) {
        open.document.damaged = false;
    }
    open.open = true;
    open.access = access;
    open.path = std::string(kHive) + path;
    *key = static_cast<RegistryKey>(slot + 1);
    return kRegistrySuccess;
}

std::int32_t QueryValue(RegistryKey key, const char* name, std::uint8_t* buffer,
                        std::uint32_t* size) {
    const OpenKey* open = Find(key);
    if (open == nullptr) {
        return 6;  // an invalid handle
    }
    const regfile::Value* value =
        regfile::Find(open->document, open->path, name != nullptr ? name : "");
    if (value == nullptr) {
        return kRegistryNotFound;
    }
    return regfile::AnswerNarrowQuery(*value, buffer, size);
}

std::int32_t SetValue(RegistryKey key, const char* name, std::uint32_t type,
                      const std::uint8_t* data, std::uint32_t size) {
    OpenKey* open = Find(key);
    if (open == nullptr) {
        return 6;
    }
    if (open->access != KeyAccess::Write) {
        return kRegistryAccessDenied;  // as a key opened with read rights answers
    }
    regfile::Value value;
    value.name = name != nullptr ? name : "";
    value.type = type;
    value.data = regfile::StoredFromNarrow(type, data, size);
    regfile::Set(open->document, open->path, std::move(value));
    open->changed = true;
    return kRegistrySuccess;
}

void CloseKey(RegistryKey key) {
    OpenKey* open = Find(key);
    if (open == nullptr) {
        return;
    }
    if (open->changed) {
        Save(*open);
    }
    *open = OpenKey{};
}

}  // namespace platform
