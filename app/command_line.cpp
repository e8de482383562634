// The Windows switch grammar on its own, without the start-up around it: a program that only
// decides which mode runs (the Linux front door) takes it without the platform's services.
#include "app/startup.h"

ParsedCommand ParseCommandLine(const char* text) {
    ParsedCommand parsed;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (*p == '-' || *p == '/') {
        ++p;
    }
    // The switch is whatever stands here, the end of the text included; we never step past a NUL.
    std::int32_t letter = *p;
    if (letter >= 'A' && letter <= 'Z') {
        letter += 32;
    }
    parsed.switchLetter = letter;
    if (*p != 0) {
        ++p;
    }
    if (*p == ':') {
        ++p;
    }
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    std::uint32_t number = 0;
    while (*p >= '0' && *p <= '9') {
        number = number * 10u + static_cast<std::uint32_t>(*p - '0');  // wraps modulo 2^32
        ++p;
    }
    parsed.hostWindow = number;
    return parsed;
}
