// Feeds arbitrary bytes to the command-line parser and its trace. The text lives in a heap block
// of exactly its length plus the NUL, so any read past the end is caught by the sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "app/startup.h"
#include "platform/fake/fake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';
    fake::Reset();
    ReadCommandLine(text.get());
    return 0;
}
