// Narrow text on Linux: UTF-8 with stray bytes as Windows-1252.
#include "platform/unix/narrow_text.h"

namespace narrow {

namespace {

// Windows-1252 at 0x80 to 0x9F; the five bytes it leaves unassigned stand for themselves.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// The lead byte gives the length and the top bits, and each continuation byte adds six more: E2 82
// AC goes 0x2, 0x82, 0x20AC. p[0] is read before n is looked at, hence n >= 1; *code is left
// unwritten when 0 is returned.
std::size_t DecodeUtf8(const std::uint8_t* p, std::size_t n, std::uint32_t* code) {
    const std::uint8_t b = p[0];
    std::size_t length;
    std::uint32_t value;
    if (b < 0x80) {
        *code = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        length = 2;
        value = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3;
        value = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4;
        value = b & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which would otherwise read past the n bytes.
    if (length > n) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return 0;
        }
        value = value << 6 | (p[i] & 0x3F);
    }
    // Indexed by length, the smallest value that needs that many bytes: C0 80 gives 0, below 0x80,
    // and is refused as overlong. The upper limit is needed because lead bytes up to F7 pass the
    // mask.
    static const std::uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    *code = value;
    return length;
}

std::size_t DecodeChar(const std::uint8_t* p, std::size_t n, std::uint32_t* code) {
    const std::size_t used = DecodeUtf8(p, n, code);
    if (used != 0) {
        // The fallback takes exactly one byte, so the bytes after a broken lead byte are decoded
        // afresh.
        return used;
    }
    *code = Cp1252(p[0]);
    return 1;
}

std::uint32_t Cp1252(std::uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
}

bool ToCp1252(std::uint32_t code, std::uint8_t* byte) {
    // 0x80 to 0x9F must go through the table: 0x81 is found there at k = 1, but 0x80 has no entry
    // and fails.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        *byte = static_cast<std::uint8_t>(code);
        return true;
    }
    for (int k = 0; k < 32; ++k) {
        if (kCp1252High[k] == code) {
            *byte = static_cast<std::uint8_t>(0x80 + k);
            return true;
        }
    }
    // *byte stays untouched here, so a caller can preset its replacement, as Utf8ToAnsi does with
    // '?'.
    return false;
}

std::size_t EncodeUtf8(std::uint32_t code, char* out) {
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code >> 12));
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    // 0x1F600 becomes F0 9F 98 80.
    out[0] = static_cast<char>(0xF0 | (code >> 18));
    out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
    char bytes[4];
    // The argument is evaluated before append runs, so bytes is filled by then.
    out.append(bytes, EncodeUtf8(code, bytes));
}

std::string ToUtf8(const char* text, std::size_t n) {
    std::string out;
    const auto* p = reinterpret_cast<const std::uint8_t*>(text);
    for (std::size_t i = 0; i < n;) {
        std::uint32_t code;
        // At least one byte is left and at least one is taken, so the loop ends; a NUL is copied
        // like any character.
        i += DecodeChar(p + i, n - i, &code);
        AppendUtf8(out, code);
    }
    return out;
}

}  // namespace narrow
