// Where the settings file is, found without being led astray: its path is walked one name at a
// time from "/", each folder opened without following a link, and a symbolic link is followed
// only where the folder holding it is the writer's own or root's, and no one else could have put
// it there. Another user's folder (neither the writer's nor root's) gets none followed.
// Nothing under /proc is ever reached. The file is then used through its folder's descriptor,
// so that a folder renamed or replaced meanwhile cannot move where a save writes.
#pragma once

#include <sys/types.h>

#include <string>

namespace regfile {

// Why no place was found, or why what is there is not used.
enum class Refusal {
    None,
    Error,          // the errno in Problem::error
    NotRegular,     // something there that is no regular file
    UntrustedLink,  // a link in another user's folder: Problem::path names it
    IntoProc,       // the path leads into /proc
};

struct Problem {
    Refusal refusal = Refusal::None;
    int error = 0;     // for Refusal::Error
    std::string path;  // the link, for Refusal::UntrustedLink
    // Found on the folders of the path as given (then a save cannot even begin), not on where
    // a link leads.
    bool ownFolders = false;
};

// The reason, in the user's language.
std::string Reason(const Problem& problem);

// The folder a file is in, held open, and the file's name in it.
class Place {
public:
    Place() = default;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place();

    int folder = -1;   // an O_PATH descriptor
    std::string name;  // never empty, "." or ".."
    std::string path;  // the file's path as reached, links replaced, for what is said
    uid_t owner = 0;   // the folder's owner and group
    gid_t group = 0;
    bool foreign = false;  // another user's folder: what is written in it stays theirs
};

// Finds the place of file, an absolute path. When file is a link it leads on, as the kernel
// follows it (a relative one from its own folder): a link kept among one's dotfiles stays a
// link, and one that leads nowhere yet names the file to create. With create, the missing
// folders of file's own path are made (private; in another user's folder, given to that user);
// a link's target is never given folders. False with *problem set when there is no such place:
// place->path then names what was reached.
bool FindPlace(const std::string& file, bool create, Place* place, Problem* problem);

}  // namespace regfile
