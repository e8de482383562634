// The Windows switch grammar on its own, without the start-up around it: a program that only
// decides which mode runs (the Linux front door) takes it without the platform's services. Also
// the command line of a monitor's run, which the saver writes for the runs it starts.
#include "app/startup.h"

namespace {

constexpr char kMonitorRunPrefix[] = "/s monitor";
constexpr std::int64_t kMaxCoordinate = std::int64_t{1} << 24;
constexpr std::int64_t kMaxExtent = 65535;

// One blank, then a decimal number of at most 10 digits, negative only when allowed; p moves
// past it. False, p undefined, when none stands there.
bool ReadNumber(const char*& p, bool negative, std::int64_t* value) {
    if (*p++ != ' ') {
        return false;
    }
    const bool minus = negative && *p == '-';
    if (minus) {
        ++p;
    }
    std::int64_t v = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9' && digits < 11) {
        v = v * 10 + (*p++ - '0');
        ++digits;
    }
    if (digits == 0 || digits > 10) {
        return false;
    }
    *value = minus ? -v : v;
    return true;
}

bool AreaAccepted(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height) {
    return left >= -kMaxCoordinate && left <= kMaxCoordinate && top >= -kMaxCoordinate &&
           top <= kMaxCoordinate && width >= 1 && width <= kMaxExtent && height >= 1 &&
           height <= kMaxExtent;
}

// Appends text to out while it fits below end, keeping room for the NUL.
bool Append(char*& out, const char* end, const char* text) {
    for (; *text != 0; ++text) {
        if (out + 1 >= end) {
            return false;
        }
        *out++ = *text;
    }
    return true;
}

bool AppendNumber(char*& out, const char* end, std::int64_t value) {
    char digits[24];
    int count = 0;
    const bool minus = value < 0;
    std::uint64_t u =
        minus ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + u % 10u);
        u /= 10u;
    } while (u != 0);
    char text[26];
    int n = 0;
    text[n++] = ' ';
    if (minus) {
        text[n++] = '-';
    }
    while (count > 0) {
        text[n++] = digits[--count];
    }
    text[n] = 0;
    return Append(out, end, text);
}

}  // namespace

bool ParseMonitorRunCommand(const char* text, MonitorRunCommand* run) {
    const char* p = text;
    for (const char* q = kMonitorRunPrefix; *q != 0; ++q, ++p) {
        if (*p != *q) {
            return false;
        }
    }
    std::int64_t v[6];
    for (int i = 0; i < 6; ++i) {
        if (!ReadNumber(p, i < 2, &v[i])) {
            return false;
        }
    }
    if (*p != 0 || !AreaAccepted(v[0], v[1], v[2], v[3]) || v[4] > 0xFFFFFFFFll ||
        v[5] > 0xFFFFFFFFll) {
        return false;
    }
    run->area = {static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]),
                 static_cast<std::int32_t>(v[0] + v[2]), static_cast<std::int32_t>(v[1] + v[3])};
    run->ownerWindow = static_cast<std::uint32_t>(v[4]);
    run->ownerProcess = static_cast<std::uint32_t>(v[5]);
    return true;
}

bool FormatMonitorRunCommand(char* out, std::uint32_t capacity, const MonitorRunCommand& run) {
    const platform::Rect& a = run.area;
    const std::int64_t width = std::int64_t{a.right} - a.left;
    const std::int64_t height = std::int64_t{a.bottom} - a.top;
    if (capacity == 0) {
        return false;
    }
    if (!AreaAccepted(a.left, a.top, width, height)) {
        *out = 0;
        return false;
    }
    char* p = out;
    const char* end = out + capacity;
    const bool fits = Append(p, end, kMonitorRunPrefix) && AppendNumber(p, end, a.left) &&
                      AppendNumber(p, end, a.top) && AppendNumber(p, end, width) &&
                      AppendNumber(p, end, height) && AppendNumber(p, end, run.ownerWindow) &&
                      AppendNumber(p, end, run.ownerProcess);
    *(fits ? p : out) = 0;
    return fits;
}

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
