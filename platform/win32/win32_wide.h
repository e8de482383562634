// The wide (UTF-16) calls of the NT family and the conversion between UTF-16 and the core's
// narrow text, which is UTF-8 on that family. The entries are looked up at run time, so the saver
// still loads on the 95/98 family, which keeps the narrow calls and its ANSI code page.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>

namespace win32 {

struct WideCalls {
    decltype(&RegCreateKeyExW) createKey;
    decltype(&RegQueryValueExW) queryValue;
    decltype(&RegSetValueExW) setValue;
    decltype(&SendMessageW) sendMessage;
    decltype(&GetWindowTextLengthW) windowTextLength;
    decltype(&GetWindowTextW) windowText;
    decltype(&EnumFontFamiliesExW) enumFontFamilies;
    decltype(&CreateFontW) createFont;
    decltype(&DrawTextW) drawText;
};

// The wide calls on the NT family; null on the 95/98 family, and wherever one of them is
// missing, where the narrow calls serve and narrow text is in the ANSI code page.
const WideCalls* Wide();

// The bytes of the narrow character at text, of available bytes (at least 1): a UTF-8 sequence
// (a lone surrogate's three-byte form included), else 1.
std::size_t NarrowCharBytes(const char* text, std::size_t available);

// Writes units UTF-16 units as narrow text into out (none: only counts); returns its bytes. A
// lone surrogate keeps a three-byte form of its own, so that the way back gives the same units.
std::size_t NarrowFromWide(const wchar_t* wide, std::size_t units, char* out);

// Writes bytes of narrow text as UTF-16 into out (none: only counts); returns its units, at most
// bytes. A byte that begins no character becomes U+FFFD.
std::size_t WideFromNarrow(const char* text, std::size_t bytes, wchar_t* out);

// A UTF-16 copy of narrow text, followed by a NUL; empty when no memory could be had.
class WideText {
public:
    WideText(const char* text, std::size_t bytes);
    explicit WideText(const char* text);

    bool Made() const { return units_ != nullptr; }
    wchar_t* Units() const { return units_.get(); }
    std::size_t Length() const { return length_; }
    // The length in bytes, as the registry counts data.
    DWORD Bytes() const { return static_cast<DWORD>(length_ * sizeof(wchar_t)); }

private:
    std::unique_ptr<wchar_t[]> units_;
    std::size_t length_ = 0;
};

// Narrow text from UTF-16 units, followed by a NUL; empty when no memory could be had.
class NarrowText {
public:
    NarrowText(const wchar_t* wide, std::size_t units);

    bool Made() const { return bytes_ != nullptr; }
    const char* Bytes() const { return bytes_.get(); }
    std::size_t Length() const { return length_; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t length_ = 0;
};

}  // namespace win32
