// The settings file's place: a walk of its path that follows only links it can trust.
#include "platform/unix/regfile_place.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>

#include "platform/unix/translation.h"

namespace regfile {

namespace {

constexpr int kMaxLinks = 40;  // the kernel's own limit on a path's links
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The folder part of a path: "/" for a name in the root, "." for a name alone.
std::string Directory(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : file.substr(0, slash);
}

std::string BaseName(const std::string& file) { return file.substr(file.rfind('/') + 1); }

// True when the folder belongs to another user: neither the writer's nor root's.
bool IsForeign(const struct stat& folder) {
    return folder.st_uid != geteuid() && folder.st_uid != 0;
}

// True when a link in the folder may be followed: the folder is the writer's or root's, and no
// one else may put a link in it; where others may write it (/tmp), only a link of the writer's
// or of the folder's owner, as the kernel's protected_symlinks has it (our walk reads links
// itself, so the kernel's rule would not apply).
bool TrustsLinkIn(const struct stat& folder, const struct stat& link) {
    if (IsForeign(folder)) {
        return false;
    }
    if ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
        return true;
    }
    return link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

bool OnProc(int fd) {
    struct statfs info {};
    return fstatfs(fd, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// The names of a path, in order; "" and "." left out.
std::deque<std::string> Names(const std::string& path) {
    std::deque<std::string> names;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string name = path.substr(at, end - at);
        if (!name.empty() && name != ".") {
            names.push_back(std::move(name));
        }
        at = end + 1;
    }
    return names;
}

bool Fail(Problem* problem, Refusal refusal, int error = 0) {
    problem->refusal = refusal;
    problem->error = error;
    return false;
}

// Makes the folder name in parent, for the owner of parent where that is not the writer.
bool MakeFolder(int parent, const struct stat& parentInfo, const char* name) {
    if (mkdirat(parent, name, 0700) != 0) {
        return errno == EEXIST;  // made meanwhile: looked at again
    }
    if (!IsForeign(parentInfo)) {
        return true;
    }
    const int made = openat(parent, name, kFolderFlags);
    if (made < 0) {
        return false;
    }
    const bool given = fchownat(made, "", parentInfo.st_uid, parentInfo.st_gid, AT_EMPTY_PATH) == 0;
    const int error = errno;
    close(made);
    errno = error;
    return given;
}

// Replaces *fd with the root folder.
bool StartAtRoot(int* fd, std::string* walked, Problem* problem) {
    const int root = open("/", kFolderFlags);
    if (root < 0) {
        return Fail(problem, Refusal::Error, errno);
    }
    if (*fd >= 0) {
        close(*fd);
    }
    *fd = root;
    walked->clear();
    return true;
}

// Walks the folder path from *fd (or from "/" when it is absolute), following the links it
// trusts; *fd is the folder reached. *links counts the links followed on the way; walked is the
// path of *fd as text, for what is said.
bool WalkFolders(const std::string& path, bool create, int* fd, int* links, std::string walked,
                 Problem* problem) {
    if (path[0] == '/' && !StartAtRoot(fd, &walked, problem)) {
        return false;
    }
    if (*fd < 0) {
        return Fail(problem, Refusal::Error, ENOENT);
    }
    std::deque<std::string> names = Names(path);
    int made = 0;  // a folder removed as often as it is made is given up on
    while (!names.empty()) {
        const std::string name = names.front();
        names.pop_front();
        if (OnProc(*fd)) {
            return Fail(problem, Refusal::IntoProc);
        }
        struct stat folder {};
        struct stat info {};
        if (fstat(*fd, &folder) != 0) {
            return Fail(problem, Refusal::Error, errno);
        }
        if (name != ".." && fstatat(*fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !create) {
                return Fail(problem, Refusal::Error, errno);
            }
            if (++made > kMaxLinks || !MakeFolder(*fd, folder, name.c_str())) {
                return Fail(problem, Refusal::Error, made > kMaxLinks ? EAGAIN : errno);
            }
            names.push_front(name);
            continue;
        }
        if (name != ".." && S_ISLNK(info.st_mode)) {
            if (!TrustsLinkIn(folder, info)) {
                problem->path = walked + "/" + name;
                return Fail(problem, Refusal::UntrustedLink);
            }
            if (++*links > kMaxLinks) {
                return Fail(problem, Refusal::Error, ELOOP);
            }
            char target[PATH_MAX];
            const ssize_t n = readlinkat(*fd, name.c_str(), target, sizeof target);
            if (n <= 0 || n == static_cast<ssize_t>(sizeof target)) {
                return Fail(problem, Refusal::Error,
                            n < 0    ? errno
                            : n == 0 ? ENOENT
                                     : ENAMETOOLONG);
            }
            std::deque<std::string> leads = Names(std::string(target, static_cast<std::size_t>(n)));
            names.insert(names.begin(), leads.begin(), leads.end());
            if (target[0] == '/' && !StartAtRoot(fd, &walked, problem)) {
                return false;
            }
            continue;
        }
        const int next = openat(*fd, name.c_str(), kFolderFlags);
        if (next < 0) {
            return Fail(problem, Refusal::Error, errno);
        }
        close(*fd);
        *fd = next;
        walked = name == ".." ? Directory(walked.empty() ? "/" : walked) : walked + "/" + name;
        if (walked == "/") {
            walked.clear();
        }
    }
    if (OnProc(*fd)) {
        return Fail(problem, Refusal::IntoProc);
    }
    return true;
}

}  // namespace

std::string Reason(const Problem& problem) {
    switch (problem.refusal) {
    case Refusal::Error:
        return std::strerror(problem.error);
    case Refusal::NotRegular:
        return _("not a regular file");
    case Refusal::UntrustedLink:
        return unixshared::Format(
            _("%s is a link that another user may have made, and is not followed"),
            problem.path.c_str());
    case Refusal::IntoProc:
        return _("the path leads into /proc");
    default:
        return std::string();
    }
}

Place::~Place() {
    if (folder >= 0) {
        close(folder);
    }
}

bool FindPlace(const std::string& file, bool create, Place* place, Problem* problem) {
    *problem = Problem{};
    place->path = file;
    if (place->folder >= 0) {
        close(place->folder);
    }
    place->folder = -1;
    int links = 0;
    // The folders of the path as given may be made; those a link leads to must be there.
    std::string folderPath = Directory(file);
    place->name = BaseName(file);
    std::string from;  // the folder the walk starts from, as text
    for (bool own = true;; own = false) {
        if (place->name.empty() || place->name == "." || place->name == "..") {
            return Fail(problem, Refusal::Error, EISDIR);  // a folder's name, never a file's
        }
        if (!WalkFolders(folderPath, create && own, &place->folder, &links, from, problem)) {
            problem->ownFolders = own;
            return false;
        }
        struct stat folder {};
        struct stat info {};
        if (fstat(place->folder, &folder) != 0) {
            return Fail(problem, Refusal::Error, errno);
        }
        place->owner = folder.st_uid;
        place->group = folder.st_gid;
        place->foreign = IsForeign(folder);
        if (fstatat(place->folder, place->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return errno == ENOENT || Fail(problem, Refusal::Error, errno);  // ENOENT: to be made
        }
        if (!S_ISLNK(info.st_mode)) {
            return true;
        }
        if (!TrustsLinkIn(folder, info)) {
            problem->path = place->path;
            return Fail(problem, Refusal::UntrustedLink);
        }
        if (++links > kMaxLinks) {
            return Fail(problem, Refusal::Error, ELOOP);
        }
        char next[PATH_MAX];
        const ssize_t n = readlinkat(place->folder, place->name.c_str(), next, sizeof next);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof next)) {
            return Fail(problem, Refusal::Error, n < 0 ? errno : n == 0 ? ENOENT : ENAMETOOLONG);
        }
        // A relative link goes on from the folder that holds it.
        const std::string leads(next, static_cast<std::size_t>(n));
        from = Directory(place->path);
        place->path = leads[0] == '/' ? leads : Directory(place->path) + "/" + leads;
        folderPath = Directory(leads);
        place->name = BaseName(leads);
    }
}

}  // namespace regfile
