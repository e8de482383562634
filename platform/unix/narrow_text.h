// Narrow text on Linux: UTF-8, where each byte that begins no valid UTF-8 sequence (text from a
// Windows system, a stray byte) stands for its Windows-1252 character. The settings file, the
// text canvas, the dialog and the cuts of the core (narrow_char_length.cpp) all read narrow text
// by these rules. Platform-free, so that the settings file's parser is fuzzed with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace narrow {

// The valid UTF-8 sequence at p (n bytes left, n >= 1) as *code: its length, or 0 when none
// begins there (a stray, overlong, surrogate or cut-off sequence).
std::size_t DecodeUtf8(const std::uint8_t* p, std::size_t n, std::uint32_t* code);

// The narrow character at p (n >= 1 bytes left) as *code: a valid UTF-8 sequence, or else one
// byte as its Windows-1252 character. Returns the bytes it takes, at least 1.
std::size_t DecodeChar(const std::uint8_t* p, std::size_t n, std::uint32_t* code);

// The Windows-1252 character of a byte.
std::uint32_t Cp1252(std::uint8_t byte);

// The Windows-1252 byte of a character; false when the code page has none for it.
bool ToCp1252(std::uint32_t code, std::uint8_t* byte);

// Writes code as UTF-8 into out (room for 4 bytes); returns the bytes written.
std::size_t EncodeUtf8(std::uint32_t code, char* out);

// Appends code as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t code);

// The first n bytes of narrow text as UTF-8, as the toolkits take it.
std::string ToUtf8(const char* text, std::size_t n);

}  // namespace narrow
