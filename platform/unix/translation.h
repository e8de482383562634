// The user's language for every text the Linux programs show: gettext's catalogues of the
// domain "glyphrain", found beside the programs (the build tree) or where the package puts them.
#pragma once

#include <string>

namespace unixshared {

// Takes the language from the environment as gettext does (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG; numbers, sorting and times stay "C") and binds the catalogues.
// Once per process; Translate does it too when a text is first asked for, so a program that
// prints nothing never reads the locale.
void UseCatalogues();

// The text in the user's language, or the English source text itself.
[[gnu::format_arg(1)]] const char* Translate(const char* source);

// The text under a context (msgctxt), or the source text itself.
[[gnu::format_arg(2)]] const char* TranslateIn(const char* context, const char* source);

// The folder that holds <lang>/LC_MESSAGES/glyphrain.mo for the running program.
std::string CatalogueFolder();

// printf into a string, for translated texts with their arguments in place.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

}  // namespace unixshared

// Marks a text for the catalogues (xgettext -k_ -kN_) and translates it where it is used.
#define _(text) ::unixshared::Translate(text)
// Marks a text kept for later translation with _().
#define N_(text) text
