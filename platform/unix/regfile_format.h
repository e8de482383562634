// The registry editor's export format (".reg" files: "Windows Registry Editor Version 5.00" in
// UTF-16LE or UTF-8, and "REGEDIT4" in the ANSI code page): parsing, answering queries as the
// registry answers them, changing values and writing the file back with everything else in it
// untouched. Platform-free: no file or system calls here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace regfile {

enum class Encoding { Utf16le, Utf8Bom, Utf8, Ansi };

// One value as the registry keeps it: string types (1, 2, 7) as UTF-16LE, the others as bytes.
struct Value {
    std::string name;  // UTF-8; empty for the default value "@"
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

struct Item {
    enum class Kind { Raw, Value, Deletion, Unreadable };
    Kind kind = Kind::Raw;
    std::string text;  // the item's lines as read, joined with '\n'; empty once it changed
    Value value;       // for Value; for Deletion only the name
};

struct Section {
    std::string path;  // the key's full path, hive included, as written
    bool deletion = false;
    std::string text;  // the "[...]" line as read; empty for a new section
    std::vector<Item> items;
};

struct Document {
    Encoding encoding = Encoding::Utf8;
    bool regedit4 = false;
    bool crlf = false;
    bool readable = true;  // false: no header, or bytes that are no such file; nothing was read
    bool damaged = false;  // something in it could not be read (then keep the old file)
    std::vector<std::string> preamble;  // lines between the header and the first section
    std::vector<Section> sections;
};

// A file larger than this is not read at all.
constexpr std::size_t kMaxFileSize = 4u << 20;

// Parses any bytes; never fails. What cannot be read is left out and marks the document
// damaged (or unreadable, when even its header is wrong).
Document Parse(const std::uint8_t* bytes, std::size_t size);

// The file's bytes in the document's encoding and line ends. An unreadable document is written
// as a fresh "Windows Registry Editor Version 5.00" file of what it holds now.
std::vector<std::uint8_t> Serialize(const Document& document);

// The value in force under keyPath (hive included, e.g. "HKEY_CURRENT_USER\\Software\\..."),
// names compared without regard to ASCII case, as the registry does; null when absent.
const Value* Find(const Document& document, const std::string& keyPath, const std::string& name);

// True when the key exists (a section of it that no deletion removed).
bool KeyExists(const Document& document, const std::string& keyPath);

// Sets a value, adding the key's section at the end when it has none.
void Set(Document& document, const std::string& keyPath, Value value);

// Answers a narrow (ANSI-call) query of a value into buffer of *size bytes: string types
// converted to the narrow code page (UTF-8 here), then the rule every registry stand-in
// answers by (platform/registry_rule.h).
std::int32_t AnswerNarrowQuery(const Value& value, std::uint32_t* type, std::uint8_t* buffer,
                               std::uint32_t* size);

// The stored form of data written by a narrow call: narrow text (UTF-8, or Windows-1252 where
// it is no UTF-8) to UTF-16LE for string types; other types unchanged.
std::vector<std::uint8_t> StoredFromNarrow(std::uint32_t type, const std::uint8_t* data,
                                           std::uint32_t size);

}  // namespace regfile
