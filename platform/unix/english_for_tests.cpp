// Linked into the test programs that read the programs' messages: they read them in English,
// whatever language the caller's environment names. Set before any test runs.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kEnglish = [] {
    setenv("LANGUAGE", "", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    return true;
}();

}  // namespace
