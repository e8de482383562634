// The NT family's wide calls, found once, and UTF-16 to and from UTF-8.
#include "platform/win32/win32_wide.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace win32 {

namespace {

// Stores the entry, or null when the module failed to load or lacks the name, so *entry is written
// on both outcomes.
template <typename Entry>
bool Find(HMODULE module, const char* name, Entry* entry) {
    const FARPROC found = module != nullptr ? GetProcAddress(module, name) : nullptr;
    // Through the generic function type, which converts to any other without a warning.
    *entry = reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(found));
    return found != nullptr;
}

// The chain stops at the first entry not found, and the fields after it keep the null they got
// from the empty initialiser. The table may therefore be called through only when *complete is
// true.
WideCalls LookUp(bool* complete) {
    // Libraries the saver imports from anyway: they are loaded already and stay loaded.
    HMODULE advapi = LoadLibraryA("ADVAPI32.DLL");
    HMODULE user = LoadLibraryA("USER32.DLL");
    HMODULE gdi = LoadLibraryA("GDI32.DLL");
    WideCalls calls{};
    *complete = Find(advapi, "RegCreateKeyExW", &calls.createKey) &&
                Find(advapi, "RegQueryValueExW", &calls.queryValue) &&
                Find(advapi, "RegSetValueExW", &calls.setValue) &&
                Find(user, "SendMessageW", &calls.sendMessage) &&
                Find(user, "GetWindowTextLengthW", &calls.windowTextLength) &&
                Find(user, "GetWindowTextW", &calls.windowText) &&
                Find(gdi, "EnumFontFamiliesExW", &calls.enumFontFamilies) &&
                Find(gdi, "CreateFontW", &calls.createFont) &&
                Find(user, "DrawTextW", &calls.drawText);
    return calls;
}

bool Continuation(const char* text, std::size_t at) {
    return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// The code of the character at text that NarrowCharBytes measured as n bytes.
std::uint32_t Decode(const char* text, std::size_t n) {
    const auto b = static_cast<unsigned char>(text[0]);
    // NarrowCharBytes also answers 1 for a malformed byte, so 0x80 and above here becomes the
    // replacement character, one for each bad byte.
    if (n == 1) {
        return b < 0x80 ? b : 0xFFFD;
    }
    // The mask strips the length bits of the lead byte, then each later byte adds six bits: E2 82
    // AC gives 0x2, then 0x82, then 0x20AC.
    std::uint32_t code = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < n; ++i) {
        code = code << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    return code;
}

// Needs room for up to four bytes in out and adds no NUL. A lone surrogate is not refused: 0xD800
// becomes ED A0 80, which NarrowCharBytes accepts, so an unpaired unit survives the way there and
// back.
std::size_t Encode(std::uint32_t code, char* out) {
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | code >> 6);
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | code >> 12);
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | code >> 18);
    out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}

bool High(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool Low(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

// All or nothing: one missing entry makes the result null, and callers then take their narrow path
// for everything.
const WideCalls* Wide() {
    static bool looked = false;
    static bool complete = false;
    static WideCalls calls{};
    if (!looked) {
        // Set before the search, so that a failed one is remembered too and not repeated.
        looked = true;
        // The 95/98 family exports most wide entries only as stubs that fail.
        if ((GetVersion() & 0x80000000u) == 0) {
            calls = LookUp(&complete);
        }
    }
    return complete ? &calls : nullptr;
}

// Answers 1 for ASCII and for malformed or cut-off input alike, so a caller stepping by the result
// always moves on. The first byte is read unchecked: available must be at least 1.
std::size_t NarrowCharBytes(const char* text, std::size_t available) {
    const auto b = static_cast<unsigned char>(text[0]);
    std::size_t n;
    unsigned char low = 0x80;  // the bounds of the second byte, which rule out overlong forms
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong forms, and F5 upwards would pass 0x10FFFF; they fall
    // through to 1.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;  // 0xED: surrogates too, as a lone one is written
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 1;
    }
    // Must come before text[1] is read, which may lie past the end of the text.
    if (n > available) {
        return 1;
    }
    const auto second = static_cast<unsigned char>(text[1]);
    if (second < low || second > high) {
        return 1;
    }
    for (std::size_t i = 2; i < n; ++i) {
        if (!Continuation(text, i)) {
            return 1;
        }
    }
    return n;
}

// With a null out it only counts, through scratch; the same input then fills exactly that many
// bytes. No NUL is added.
std::size_t NarrowFromWide(const wchar_t* wide, std::size_t units, char* out) {
    char scratch[4];
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t code = static_cast<std::uint16_t>(wide[i]);
        // A pair makes one code: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high
        // unit at the very end, or without a low one behind it, is encoded alone.
        if (High(wide[i]) && i + 1 < units && Low(wide[i + 1])) {
            code = 0x10000 + ((code - 0xD800) << 10) +
                   (static_cast<std::uint16_t>(wide[i + 1]) - 0xDC00);
            ++i;
        }
        bytes += Encode(code, out != nullptr ? out + bytes : scratch);
    }
    return bytes;
}

std::size_t WideFromNarrow(const char* text, std::size_t bytes, wchar_t* out) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < bytes;) {
        const std::size_t n = NarrowCharBytes(text + at, bytes - at);
        const std::uint32_t code = Decode(text + at, n);
        at += n;
        if (code >= 0x10000) {
            if (out != nullptr) {
                // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
                // D83D and lower ten bits 0x200 give DE00.
                out[units] = static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
                out[units + 1] = static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
            }
            units += 2;
        } else {
            if (out != nullptr) {
                out[units] = static_cast<wchar_t>(code);
            }
            ++units;
        }
    }
    return units;
}

// Measures, allocates, then converts. The extra unit holds the NUL, which length_ leaves out, so
// even empty text gets a buffer and differs from a failed allocation.
WideText::WideText(const char* text, std::size_t bytes) {
    const std::size_t units = WideFromNarrow(text, bytes, nullptr);
    units_.reset(new (std::nothrow) wchar_t[units + 1]);
    if (units_ != nullptr) {
        length_ = WideFromNarrow(text, bytes, units_.get());
        units_[length_] = L'\0';
    }
}

WideText::WideText(const char* text) : WideText(text, std::strlen(text)) {}

// NULs within the given units are converted and counted like other characters, so a registry
// string's stored terminator stays part of the length.
NarrowText::NarrowText(const wchar_t* wide, std::size_t units) {
    const std::size_t bytes = NarrowFromWide(wide, units, nullptr);
    bytes_.reset(new (std::nothrow) char[bytes + 1]);
    if (bytes_ != nullptr) {
        length_ = NarrowFromWide(wide, units, bytes_.get());
        bytes_[length_] = '\0';
    }
}

}  // namespace win32
