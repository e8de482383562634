// The catalogues of the Linux programs, read through the C library's gettext.
#include "platform/unix/translation.h"

#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#ifndef GLYPHRAIN_LOCALE_FROM_PROGRAMS
#define GLYPHRAIN_LOCALE_FROM_PROGRAMS "../../share/locale"
#endif

namespace unixshared {

namespace {

constexpr const char* kDomain = "glyphrain";

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string CatalogueFolder() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return "/usr/share/locale";
    }
    std::string folder(self, static_cast<std::size_t>(length));
    folder.erase(folder.rfind('/') + 1);
    // The build tree keeps the compiled catalogues in locale/ beside the programs; installed,
    // they are where the prefix keeps every program's.
    const std::string beside = folder + "locale";
    return IsFolder(beside) ? beside : folder + GLYPHRAIN_LOCALE_FROM_PROGRAMS;
}

void UseCatalogues() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // All at once (the static C library of the front door takes categories set one by one
    // only for the first), then numbers, sorting and times back as the programs expect them.
    std::setlocale(LC_ALL, "");
    for (const int category : {LC_NUMERIC, LC_COLLATE, LC_TIME, LC_MONETARY}) {
        std::setlocale(category, "C");
    }
    bindtextdomain(kDomain, CatalogueFolder().c_str());
}

const char* Translate(const char* source) {
    if (source == nullptr || *source == '\0') {
        return source;  // "" would give the catalogue's header
    }
    UseCatalogues();
    return dgettext(kDomain, source);
}

const char* TranslateIn(const char* context, const char* source) {
    UseCatalogues();
    // A context is stored before the source text, split by EOT, as gettext's pgettext does.
    const std::string key = std::string(context) + '\004' + source;
    const char* found = dgettext(kDomain, key.c_str());
    return std::strcmp(found, key.c_str()) == 0 ? source : found;
}

std::string Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}

}  // namespace unixshared
