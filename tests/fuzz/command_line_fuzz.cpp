// Arbitrary command-line text through ReadCommandLine. The text lives in a heap block of exactly
// its length and the NUL, so a read past its end is caught; the parsed switch and number must
// agree with a reference parse over the text's known length, and the trace must carry the
// three pieces.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "app/core_reset.h"
#include "app/startup.h"
#include "app/texts.h"
#include "platform/fake/fake.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz::Check;

// The grammar read by index: every position at or past the length is the end of the text.
ParsedCommand ReferenceParse(std::string_view text) {
    std::size_t at = 0;
    const auto c = [&text](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    if (c(at) == '-' || c(at) == '/') {
        ++at;
    }
    ParsedCommand parsed;
    const unsigned letter = c(at);
    parsed.switchLetter =
        static_cast<std::int32_t>(letter >= 'A' && letter <= 'Z' ? letter + 32 : letter);
    ++at;
    if (c(at) == ':') {
        ++at;
    }
    while (c(at) == ' ' || c(at) == '\t') {
        ++at;
    }
    std::uint64_t number = 0;
    for (; c(at) >= '0' && c(at) <= '9'; ++at) {
        number = (number * 10 + (c(at) - '0')) % (std::uint64_t{1} << 32);
    }
    parsed.hostWindow = static_cast<std::uint32_t>(number);
    return parsed;
}

// What the debug channel shows of "**** %c %u\n": a character code of 0 ends the text.
std::string ReferenceSwitchLine(const ParsedCommand& parsed) {
    const auto letter = static_cast<char>(parsed.switchLetter & 0xFF);
    if (letter == '\0') {
        return "**** ";
    }
    return std::string("**** ") + letter + " " + std::to_string(parsed.hostWindow) + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The process gets a C string: the text ends at the first NUL.
    const void* nul = std::memchr(data, 0, size);
    const std::size_t length =
        nul == nullptr ? size
                       : static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data);
    const std::unique_ptr<char[]> text(new char[length + 1]);
    std::memcpy(text.get(), data, length);
    text[length] = '\0';

    // The one state a run touches. The whole core's reset would cost three runs' time here, in
    // libFuzzer's bookkeeping of the edges it passes.
    fake::System().debugTexts.clear();
    const ParsedCommand parsed = ReadCommandLine(text.get());

    const ParsedCommand expected = ReferenceParse(std::string_view(text.get(), length));
    Check(parsed.switchLetter == expected.switchLetter);
    Check(parsed.hostWindow == expected.hostWindow);
    const auto& trace = fake::System().debugTexts;
    Check(trace.size() == 3);
    Check(trace[0] == kVersionTrace);
    Check(trace[1] == std::string_view(text.get(), length));
    Check(trace[2] == ReferenceSwitchLine(expected));
    return 0;
}
