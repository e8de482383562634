// Linux backend of platform/registry.h: the current user's registry as a registry-editor export
// file (platform/unix/regfile_format.h). Every open reads the file; closing a key that was
// written replaces the file atomically. Only a regular file is read, without ever waiting on
// it; a file that is there but cannot be read is never replaced; one read only in part is kept
// aside, whole, under another name. The file is found as platform/unix/regfile_place.h finds
// it: a symbolic link stays and the save writes where it leads, but only a link the writer can
// trust is followed, and nothing in /proc is written. In another user's folder (root with that
// user's configuration) the new file keeps the old one's owner, group and mode. A save that
// fails says why on standard error; one that was killed leaves a temporary file, which the next
// save removes.
#include "platform/unix/regfile_registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/registry.h"
#include "platform/registry_rule.h"
#include "platform/unix/regfile_format.h"
#include "platform/unix/regfile_place.h"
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
    regfile::Problem refusal;  // why, for Refused
    bool changed = false;
};

registryrule::KeyTable<OpenKey> keys;
bool saveFailed = false;
std::string saveProblem;  // the last failure, as standard error had it

regfile::Problem ErrorProblem(int error) {
    regfile::Problem problem;
    problem.refusal = regfile::Refusal::Error;
    problem.error = error;
    return problem;
}

// What could not be done: a source text to translate, with the path and the reason in it;
// translated here, after the caller's errno was taken.
void SayFailure(const char* doing, const std::string& path, const regfile::Problem& problem) {
    const std::string reason = regfile::Reason(problem);
    saveProblem = unixshared::Format(_(doing), path.c_str(), reason.c_str());
    std::fprintf(stderr, "glyphrain: %s\n", saveProblem.c_str());
    saveFailed = true;
}

void SayFailure(const char* doing, const std::string& path, int error) {
    SayFailure(doing, path, ErrorProblem(error));
}

// In another user's folder a file is used only when it has no other name: a hard link is a link
// too, and one to a file elsewhere must not be read or lent its owner.
bool LinkedElsewhere(const regfile::Place& place, const struct stat& info) {
    return place.foreign && info.st_nlink > 1;
}

regfile::Problem UntrustedLink(const regfile::Place& place) {
    regfile::Problem problem;
    problem.refusal = regfile::Refusal::UntrustedLink;
    problem.path = place.path;
    return problem;
}

// Reads the file when it is a regular one. The type is asked before opening, so that no FIFO or
// device is ever opened, and again of what was opened (without waiting, should it have been
// swapped for a FIFO meanwhile). A file larger than the format's limit is read only up to just
// beyond it, which the parser refuses.
FileState ReadFile(const regfile::Place& place, std::vector<std::uint8_t>* bytes,
                   regfile::Problem* refusal) {
    bytes->clear();
    *refusal = regfile::Problem{};
    struct stat info {};
    if (fstatat(place.folder, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        *refusal = ErrorProblem(errno);
        return errno == ENOENT ? FileState::Absent : FileState::Refused;
    }
    if (!S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) {
            *refusal = ErrorProblem(EISDIR);
        } else {
            refusal->refusal = regfile::Refusal::NotRegular;
        }
        return FileState::Refused;
    }
    if (LinkedElsewhere(place, info)) {
        *refusal = UntrustedLink(place);
        return FileState::Refused;
    }
    const int fd = openat(place.folder, place.name.c_str(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        *refusal = ErrorProblem(errno);
        return errno == ENOENT ? FileState::Absent : FileState::Refused;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        refusal->refusal = regfile::Refusal::NotRegular;
        return FileState::Refused;
    }
    if (LinkedElsewhere(place, info)) {  // made a hard link since it was looked at
        close(fd);
        *refusal = UntrustedLink(place);
        return FileState::Refused;
    }
    std::uint8_t chunk[16384];
    while (bytes->size() <= regfile::kMaxFileSize) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            *refusal = ErrorProblem(errno);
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
constexpr int kTemporaryTries = 100;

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
void RemoveStaleTemporaries(const regfile::Place& place) {
    const int listing = openat(place.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
    if (dir == nullptr) {
        if (listing >= 0) {
            close(listing);
        }
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        if (!IsStaleTemporary(place.name, entry->d_name)) {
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

// Six letters or digits, for a name nobody guesses.
std::string RandomSuffix() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy yet (early boot): the clock still makes clashes rare, and a clash is tried
        // again.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(now.tv_nsec);
            now.tv_nsec = now.tv_nsec / 7 + now.tv_sec;
        }
    }
    std::string suffix;
    for (const unsigned char b : bytes) {
        suffix += kLetters[b % (sizeof kLetters - 1)];
    }
    return suffix;
}

// How the new file is to be: its mode, and in another user's folder its owner and group.
struct NewFile {
    mode_t mode = 0600;
    bool giveOwner = false;
    uid_t owner = 0;
    gid_t group = 0;
};

// Gives the new file the owner and group it is to have, changing only what differs, so that a
// writer who is no root is asked for no change it may not make.
bool GiveOwner(int fd, const NewFile& made) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return false;
    }
    const uid_t owner = info.st_uid == made.owner ? static_cast<uid_t>(-1) : made.owner;
    const gid_t group = info.st_gid == made.group ? static_cast<gid_t>(-1) : made.group;
    return (owner == static_cast<uid_t>(-1) && group == static_cast<gid_t>(-1)) ||
           fchown(fd, owner, group) == 0;
}

// Writes bytes to a new temporary file beside the place's file, flushed to disk; its name on
// success. On failure nothing is left behind and errno says why.
bool WriteTemporary(const regfile::Place& place, const std::vector<std::uint8_t>& bytes,
                    const NewFile& made, std::string* temporary) {
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < kTemporaryTries; ++tries) {
        *temporary = place.name + kSavingMark + std::to_string(getpid()) + "-" + RandomSuffix();
        fd = openat(place.folder, temporary->c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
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
    // The owner first: a change of owner may clear mode bits.
    bool ok = (!made.giveOwner || GiveOwner(fd, made)) && fchmod(fd, made.mode) == 0 &&
              WriteAll(fd, bytes) && fsync(fd) == 0;
    const int error = errno;
    sigaction(SIGXFSZ, &previous, nullptr);
    ok = close(fd) == 0 && ok;
    if (!ok) {
        const int closeError = errno;
        unlinkat(place.folder, temporary->c_str(), 0);
        errno = error != 0 ? error : closeError;
    }
    return ok;
}

// Gives the file as it is, whole, a dated name beside it, never over an earlier one: a second
// name for the same file where the file system allows it (the file stays where it is until the
// new one replaces it), else a rename that replaces nothing.
bool KeepAside(const regfile::Place& place) {
    char stamp[32];
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int n = 0; n < 100; ++n) {
        std::string aside = place.name + ".unreadable-" + stamp;
        if (n > 0) {
            aside += "-" + std::to_string(n);
        }
        if (linkat(place.folder, place.name.c_str(), place.folder, aside.c_str(), 0) == 0) {
            return true;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (renameat2(place.folder, place.name.c_str(), place.folder, aside.c_str(),
                      RENAME_NOREPLACE) == 0) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

void Save(const OpenKey& key) {
    const std::string file = regfile::SettingsFilePath();
    if (key.file == FileState::Refused) {
        SayFailure(N_("cannot replace %s: %s"), file,
                   key.refusal);  // what could not be read is never lost
        return;
    }
    regfile::Place place;
    regfile::Problem problem;
    if (!regfile::FindPlace(file, true, &place, &problem)) {
        SayFailure(N_("cannot write %s: %s"), place.path, problem);
        return;
    }
    RemoveStaleTemporaries(place);
    NewFile made;
    made.giveOwner = place.foreign;
    made.owner = place.owner;
    made.group = place.group;
    struct stat info {};
    if (key.file == FileState::Read) {
        if (fstatat(place.folder, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            SayFailure(N_("cannot replace %s: %s"), file, errno);
            return;
        }
        if (!S_ISREG(info.st_mode)) {
            regfile::Problem notRegular;
            notRegular.refusal = regfile::Refusal::NotRegular;
            SayFailure(N_("cannot replace %s: %s"), file, notRegular);
            return;
        }
        if (LinkedElsewhere(place, info)) {
            SayFailure(N_("cannot replace %s: %s"), file, UntrustedLink(place));
            return;
        }
        made.mode = info.st_mode & 0777;
        made.owner = info.st_uid;
        made.group = info.st_gid;
    }
    std::string temporary;
    if (!WriteTemporary(place, regfile::Serialize(key.document), made, &temporary)) {
        SayFailure(N_("cannot write %s: %s"), place.path, errno);
        return;
    }
    // A file that could not be read in full is never lost: the old one stays beside the new.
    if (key.file == FileState::Read && key.document.damaged && !KeepAside(place)) {
        const int error = errno;
        unlinkat(place.folder, temporary.c_str(), 0);
        SayFailure(N_("cannot keep aside %s: %s"), place.path, error);
        return;
    }
    if (renameat(place.folder, temporary.c_str(), place.folder, place.name.c_str()) != 0) {
        const int error = errno;
        unlinkat(place.folder, temporary.c_str(), 0);
        SayFailure(N_("cannot write %s: %s"), place.path, error);
        return;
    }
    // The new name on disk too, so that a crash soon after finds the new file.
    const int folder = openat(place.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

std::string LastSaveProblem() { return saveProblem; }

}  // namespace regfile

namespace platform {

std::int32_t OpenUserKey(const char* path, KeyAccess access, RegistryKey* key) {
    if (path == nullptr) {
        return kRegistryAccessDenied;
    }
    const std::string file = regfile::SettingsFilePath();
    // Writing needs the folder; reading never creates anything: an absent key reads as empty.
    OpenKey open;
    std::vector<std::uint8_t> bytes;
    regfile::Place place;
    if (regfile::FindPlace(file, access == KeyAccess::Write, &place, &open.refusal)) {
        open.file = ReadFile(place, &bytes, &open.refusal);
    } else if (access == KeyAccess::Write && open.refusal.ownFolders) {
        if (open.refusal.refusal == regfile::Refusal::Error) {
            SayFailure(N_("cannot create the folder %s: %s"), file.substr(0, file.rfind('/')),
                       open.refusal);
        } else {
            SayFailure(N_("cannot write %s: %s"), file, open.refusal);
        }
        return kRegistryAccessDenied;
    } else {
        // Where a link leads nowhere yet, the save makes the file; anything else is not used.
        const bool absent =
            open.refusal.refusal == regfile::Refusal::Error && open.refusal.error == ENOENT;
        open.file = absent ? FileState::Absent : FileState::Refused;
    }
    open.document = regfile::Parse(bytes.data(), bytes.size());
    open.path = std::string(kHive) + path;
    const RegistryKey opened = keys.Open(access, std::move(open));
    if (IsNone(opened)) {
        return kRegistryAccessDenied;
    }
    *key = opened;
    return kRegistrySuccess;
}

std::int32_t QueryValue(RegistryKey key, const char* name, std::uint32_t* type,
                        std::uint8_t* buffer, std::uint32_t* size) {
    decltype(keys)::Slot* open = nullptr;
    if (const std::int32_t status = keys.ForQuery(key, &open); status != kRegistrySuccess) {
        return status;
    }
    const regfile::Value* value =
        regfile::Find(open->record.document, open->record.path, name != nullptr ? name : "");
    if (value == nullptr) {
        return kRegistryNotFound;
    }
    return regfile::AnswerNarrowQuery(*value, type, buffer, size);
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
