// Linux backend of platform/registry.h: the current user's registry as a registry-editor export
// file (platform/unix/regfile_format.h). Every open reads the file; closing a key that was
// written replaces the file atomically. Only a regular file is read, without ever waiting on
// it; a file that is there but cannot be read is never replaced; one read only in part is kept
// aside, whole, under another name. A symbolic link stays: the save writes where it leads. A
// save that fails says why on standard error; one that was killed leaves a temporary file,
// which the next save removes.
#include "platform/unix/regfile_registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/registry.h"
#include "platform/registry_rule.h"
#include "platform/unix/regfile_format.h"
#include "platform/unix/translation.h"

namespace {

constexpr char kHive[] = "HKEY_CURRENT_USER\\";

// What opening the file found.
enum class FileState {
    Absent,   // no file: a save creates it
    Read,     // a regular file, read
    Refused,  // something there that is not read, so a save must not replace it
};

struct OpenKey {
    std::string path;  // hive included
    regfile::Document document;
    FileState file = FileState::Absent;
    int refusal = 0;  // the errno behind Refused; 0 for a file that is no regular file
    bool changed = false;
};

registryrule::KeyTable<OpenKey> keys;
bool saveFailed = false;

std::string Directory(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}

std::string BaseName(const std::string& file) { return file.substr(file.rfind('/') + 1); }

std::string Reason(int error) {
    return error != 0 ? std::strerror(error) : _("not a regular file");
}

// What could not be done: a source text to translate, with the path and the reason in it;
// translated here, after the caller's errno was taken.
void SayFailure(const char* doing, const std::string& path, int error) {
    const std::string reason = Reason(error);
    std::fprintf(stderr, "glyphrain: %s\n",
                 unixshared::Format(_(doing), path.c_str(), reason.c_str()).c_str());
    saveFailed = true;
}

// Creates the directory and the missing ones above it, private to the user; errno on failure.
bool MakeDirectories(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        errno = ENOTDIR;
        return S_ISDIR(info.st_mode);
    }
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash))) {
        return false;
    }
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Reads the file when it is a regular one. The type is asked before opening, so that no FIFO or
// device is ever opened, and again of what was opened (without waiting, should it have been
// swapped for a FIFO meanwhile). A file larger than the format's limit is read only up to just
// beyond it, which the parser refuses.
FileState ReadFile(const std::string& path, std::vector<std::uint8_t>* bytes, int* refusal) {
    bytes->clear();
    *refusal = 0;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        *refusal = errno;
        return errno == ENOENT ? FileState::Absent : FileState::Refused;
    }
    if (!S_ISREG(info.st_mode)) {
        *refusal = S_ISDIR(info.st_mode) ? EISDIR : 0;
        return FileState::Refused;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *refusal = errno;
        return errno == ENOENT ? FileState::Absent : FileState::Refused;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return FileState::Refused;
    }
    std::uint8_t chunk[16384];
    while (bytes->size() <= regfile::kMaxFileSize) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            *refusal = errno;
            close(fd);
            bytes->clear();
            return FileState::Refused;
        }
        if (n == 0) {
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + n);
    }
    close(fd);
    return FileState::Read;
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A save writes its new file beside the old one under "<name>.saving-<pid>-XXXXXX" first: the
// process id tells whose it is once the writer is gone, and the writer holds a lock on it while
// it writes, so that no other save takes a file still being written for a stale one.
constexpr char kSavingMark[] = ".saving-";

// True when name is one of our temporary files for the file base, left by a process that no
// longer runs.
bool IsStaleTemporary(const std::string& base, const char* name) {
    const std::string prefix = base + kSavingMark;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) {
        return false;
    }
    const char* p = name + prefix.size();
    long pid = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9' && p - digits < 10) {
        pid = pid * 10 + (*p++ - '0');
    }
    if (p == digits || pid <= 0 || *p++ != '-' || std::strlen(p) != 6) {
        return false;
    }
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files of saves that were killed before they could finish: only our own
// names, only regular files of this user, and only where their writer is gone and holds no lock.
void RemoveStaleTemporaries(const std::string& target) {
    const std::string folder = Directory(target);
    const std::string base = BaseName(target);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        if (!IsStaleTemporary(base, entry->d_name)) {
            continue;
        }
        const int fd = openat(dirfd(dir), entry->d_name,
                              O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            continue;
        }
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0) {
            unlinkat(dirfd(dir), entry->d_name, 0);
        }
        close(fd);
    }
    closedir(dir);
}

// Writes bytes to a new temporary file beside path, flushed to disk; its name on success. On
// failure nothing is left behind and errno says why.
bool WriteTemporary(const std::string& path, const std::vector<std::uint8_t>& bytes, mode_t mode,
                    std::string* temporary) {
    *temporary = path + kSavingMark + std::to_string(getpid()) + "-XXXXXX";
    const int fd = mkostemp(temporary->data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Past the file-size limit a write would kill the process (SIGXFSZ) and leave the file;
    // ignored, the write fails with EFBIG, which is said like any other failure.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previous);
    flock(fd, LOCK_EX);  // where the file system keeps no locks, the process id alone tells
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
    const int error = errno;
    sigaction(SIGXFSZ, &previous, nullptr);
    ok = close(fd) == 0 && ok;
    if (!ok) {
        const int closeError = errno;
        unlink(temporary->c_str());
        errno = error != 0 ? error : closeError;
    }
    return ok;
}

// Gives the file as it is, whole, a dated name beside it, never over an earlier one: a second
// name for the same file where the file system allows it (the file stays where it is until the
// new one replaces it), else a rename that replaces nothing.
bool KeepAside(const std::string& path) {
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
        if (link(path.c_str(), aside.c_str()) == 0) {
            return true;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

// Where a save writes: the file symbolic links lead to, followed as the kernel follows them
// (a relative one from its own folder), so that a link kept among one's dotfiles stays a link;
// one that leads nowhere yet names the file to create, as an editor would. False with errno for
// a chain too long or a loop (ELOOP), a target in a folder that is not there, or a name that is
// no file's; *target is then the path reached, for the message.
bool SaveTarget(const std::string& file, std::string* target) {
    constexpr int kMaxLinks = 40;  // the kernel's own limit on a path's links
    *target = file;
    struct stat info {};
    for (int links = 0;; ++links) {
        if (lstat(target->c_str(), &info) != 0) {
            if (errno != ENOENT) {
                return false;
            }
            break;  // to be created
        }
        if (!S_ISLNK(info.st_mode)) {
            break;
        }
        if (links == kMaxLinks) {
            errno = ELOOP;
            return false;
        }
        char next[PATH_MAX];
        const ssize_t n = readlink(target->c_str(), next, sizeof next);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof next)) {
            errno = n < 0 ? errno : n == 0 ? ENOENT : ENAMETOOLONG;
            return false;
        }
        const std::string leads(next, static_cast<std::size_t>(n));
        *target = leads[0] == '/' ? leads : Directory(*target) + "/" + leads;
    }
    if (target->back() == '/') {
        errno = EISDIR;  // a folder's name, never a file's
        return false;
    }
    struct stat folder {};
    if (stat(Directory(*target).c_str(), &folder) != 0) {
        return false;
    }
    if (!S_ISDIR(folder.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

void Save(const OpenKey& key) {
    const std::string file = regfile::SettingsFilePath();
    if (key.file == FileState::Refused) {
        SayFailure(N_("cannot replace %s: %s"), file,
                   key.refusal);  // what could not be read is never lost
        return;
    }
    std::string target;
    if (!SaveTarget(file, &target)) {
        SayFailure(N_("cannot write %s: %s"), target, errno);
        return;
    }
    RemoveStaleTemporaries(target);
    mode_t mode = 0600;
    struct stat info {};
    if (key.file == FileState::Read) {
        if (stat(target.c_str(), &info) != 0) {
            SayFailure(N_("cannot replace %s: %s"), file, errno);
            return;
        }
        if (!S_ISREG(info.st_mode)) {
            SayFailure(N_("cannot replace %s: %s"), file, 0);
            return;
        }
        mode = info.st_mode & 0777;
    }
    std::string temporary;
    if (!WriteTemporary(target, regfile::Serialize(key.document), mode, &temporary)) {
        SayFailure(N_("cannot write %s: %s"), target, errno);
        return;
    }
    // A file that could not be read in full is never lost: the old one stays beside the new.
    if (key.file == FileState::Read && key.document.damaged && !KeepAside(target)) {
        const int error = errno;
        unlink(temporary.c_str());
        SayFailure(N_("cannot keep aside %s: %s"), target, error);
        return;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        SayFailure(N_("cannot write %s: %s"), target, error);
        return;
    }
    // The new name on disk too, so that a crash soon after finds the new file.
    const int folder = open(Directory(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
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

namespace regfile {

bool TakeSaveFailure() {
    const bool failed = saveFailed;
    saveFailed = false;
    return failed;
}

}  // namespace regfile

namespace platform {

std::int32_t OpenUserKey(const char* path, KeyAccess access, RegistryKey* key) {
    if (path == nullptr) {
        return kRegistryAccessDenied;
    }
    const std::string file = regfile::SettingsFilePath();
    // Writing needs the folder; reading never creates anything: an absent key reads as empty.
    if (access == KeyAccess::Write && !MakeDirectories(Directory(file))) {
        SayFailure(N_("cannot create the folder %s: %s"), Directory(file), errno);
        return kRegistryAccessDenied;
    }
    OpenKey open;
    std::vector<std::uint8_t> bytes;
    open.file = ReadFile(file, &bytes, &open.refusal);
    open.document = regfile::Parse(bytes.data(), bytes.size());
    open.path = std::string(kHive) + path;
    const RegistryKey opened = keys.Open(access, std::move(open));
    if (IsNone(opened)) {
        return kRegistryAccessDenied;
    }
    *key = opened;
    return kRegistrySuccess;
}

std::int32_t QueryValue(RegistryKey key, const char* name, std::uint8_t* buffer,
                        std::uint32_t* size) {
    decltype(keys)::Slot* open = nullptr;
    if (const std::int32_t status = keys.ForQuery(key, &open); status != kRegistrySuccess) {
        return status;
    }
    const regfile::Value* value =
        regfile::Find(open->record.document, open->record.path, name != nullptr ? name : "");
    if (value == nullptr) {
        return kRegistryNotFound;
    }
    return regfile::AnswerNarrowQuery(*value, buffer, size);
}

std::int32_t SetValue(RegistryKey key, const char* name, std::uint32_t type,
                      const std::uint8_t* data, std::uint32_t size) {
    decltype(keys)::Slot* open = nullptr;
    if (const std::int32_t status = keys.ForWrite(key, &open); status != kRegistrySuccess) {
        return status;
    }
    regfile::Value value;
    value.name = name != nullptr ? name : "";
    value.type = type;
    value.data = regfile::StoredFromNarrow(type, data, size);
    regfile::Set(open->record.document, open->record.path, std::move(value));
    open->record.changed = true;
    return kRegistrySuccess;
}

std::int32_t CloseKey(RegistryKey key) {
    decltype(keys)::Slot* open = keys.Find(key);
    if (open == nullptr) {
        return kRegistryInvalidHandle;
    }
    // The file is written now: a save that fails has said why and set saveFailed.
    const bool failedBefore = saveFailed;
    saveFailed = false;
    if (open->record.changed) {
        Save(open->record);
    }
    const bool failed = saveFailed;
    saveFailed = failedBefore || failed;
    keys.Close(*open);
    return failed ? kRegistryAccessDenied : kRegistrySuccess;
}

}  // namespace platform
