// The registry editor's export format: decoding, parsing, queries, changes and writing back.
#include "platform/unix/regfile_format.h"

#include <cstring>

#include "platform/registry.h"
#include "platform/registry_rule.h"
#include "platform/unix/narrow_text.h"

namespace regfile {

namespace {

using narrow::AppendUtf8;
using narrow::Cp1252;
using narrow::DecodeUtf8;

constexpr char kHeader5[] = "Windows Registry Editor Version 5.00";
constexpr char kHeader4[] = "REGEDIT4";
constexpr std::size_t kHexLineWidth = 76;  // where the registry editor wraps hex data

// ---- code points ----

void AppendUtf16(std::vector<std::uint8_t>& out, std::uint32_t code) {
    auto unit = [&out](std::uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    if (code >= 0x10000) {
        code -= 0x10000;
        unit(0xD800 | (code >> 10));
        unit(0xDC00 | (code & 0x3FF));
    } else {
        unit(code);
    }
}

bool ValidUtf8(const std::uint8_t* p, std::size_t n) {
    std::uint32_t code;
    for (std::size_t i = 0; i < n;) {
        const std::size_t used = DecodeUtf8(p + i, n - i, &code);
        if (used == 0) {
            return false;
        }
        i += used;
    }
    return true;
}

// Narrow text to code points, appended as UTF-16LE.
void NarrowToUtf16(const std::uint8_t* p, std::size_t n, std::vector<std::uint8_t>& out) {
    for (std::size_t i = 0; i < n;) {
        std::uint32_t code;
        i += narrow::DecodeChar(p + i, n - i, &code);
        AppendUtf16(out, code);
    }
}

// UTF-16LE to UTF-8; unpaired surrogates become '?', as an ANSI conversion replaces them; an
// odd last byte is dropped.
std::string Utf16ToUtf8(const std::uint8_t* p, std::size_t n) {
    std::string out;
    const std::size_t units = n / 2;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t u = p[2 * i] | p[2 * i + 1] << 8;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const std::uint32_t low = p[2 * i + 2] | p[2 * i + 3] << 8;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            u = '?';
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::vector<std::uint8_t> Utf8ToAnsi(const std::string& text) {
    std::vector<std::uint8_t> out;
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code;
        std::size_t used = DecodeUtf8(p + i, text.size() - i, &code);
        if (used == 0) {
            code = '?';
            used = 1;
        }
        std::uint8_t byte = '?';
        narrow::ToCp1252(code, &byte);
        out.push_back(byte);
        i += used;
    }
    return out;
}

// ---- decoding the file ----

std::string DecodeFile(const std::uint8_t* bytes, std::size_t size, Encoding* encoding) {
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        *encoding = Encoding::Utf16le;
        return Utf16ToUtf8(bytes + 2, size - 2);
    }
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        *encoding = Encoding::Utf8Bom;
        bytes += 3;
        size -= 3;
    } else {
        *encoding = Encoding::Utf8;
    }
    if (ValidUtf8(bytes, size)) {
        return std::string(reinterpret_cast<const char*>(bytes), size);
    }
    *encoding = Encoding::Ansi;
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        AppendUtf8(out, Cp1252(bytes[i]));
    }
    return out;
}

std::vector<std::string> SplitLines(const std::string& text, bool* crlf) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    *crlf = false;
    bool first = true;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            if (first) {
                *crlf = true;
            }
        }
        first = false;
        if (!(last && line.empty())) {
            lines.push_back(std::move(line));
        }
        if (last) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first position at or after `at` that holds no blank.
std::size_t SkipBlanks(const std::string& s, std::size_t at) {
    while (at < s.size() && IsBlank(s[at])) {
        ++at;
    }
    return at;
}

std::string Trim(const std::string& s) {
    const std::size_t a = SkipBlanks(s, 0);
    std::size_t b = s.size();
    while (b > a && IsBlank(s[b - 1])) {
        --b;
    }
    return s.substr(a, b - a);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (registryrule::FoldName(a[i]) != registryrule::FoldName(b[i])) {
            return false;
        }
    }
    return true;
}

bool StartsWith(const std::string& s, std::size_t at, const char* word) {
    return s.compare(at, std::strlen(word), word) == 0;
}

// ---- reading one value ----

constexpr char kHexDigits[] = "0123456789abcdef";

int HexDigit(char c) {
    const char lower = c >= 'A' && c <= 'F' ? static_cast<char>(c + 32) : c;
    const char* found = lower != '\0' ? std::strchr(kHexDigits, lower) : nullptr;
    return found != nullptr ? static_cast<int>(found - kHexDigits) : -1;
}

// Reads a quoted text at s[*at] ('"' there); unescapes \\ and \" (and, leniently, \n, \r and
// \0). False when the closing quote is missing.
bool ReadQuoted(const std::string& s, std::size_t* at, std::string* out) {
    std::size_t i = *at + 1;
    out->clear();
    while (i < s.size()) {
        const char ch = s[i];
        if (ch == '"') {
            *at = i + 1;
            return true;
        }
        if (ch == '\\' && i + 1 < s.size()) {
            const char next = s[i + 1];
            if (next == '\\' || next == '"') {
                *out += next;
            } else if (next == 'n') {
                *out += '\n';
            } else if (next == 'r') {
                *out += '\r';
            } else if (next == '0') {
                *out += '\0';
            } else {
                *out += ch;
                *out += next;
            }
            i += 2;
            continue;
        }
        *out += ch;
        ++i;
    }
    return false;
}

// True when nothing but blanks and perhaps a comment follows s[from].
bool OnlyBlankOrComment(const std::string& s, std::size_t from) {
    const std::size_t at = SkipBlanks(s, from);
    return at == s.size() || s[at] == ';';
}

// Reads `"name"=` or `@=`; *at is then where the data begins, blanks skipped.
bool ReadName(const std::string& line, std::size_t* at, std::string* name) {
    *at = 0;
    if (!line.empty() && line[0] == '@') {
        name->clear();
        *at = 1;
    } else if (line.empty() || line[0] != '"' || !ReadQuoted(line, at, name)) {
        return false;
    }
    *at = SkipBlanks(line, *at);
    if (*at >= line.size() || line[*at] != '=') {
        return false;
    }
    *at = SkipBlanks(line, *at + 1);
    return true;
}

// `"text"`: a REG_SZ, stored as UTF-16LE with its NUL.
bool ReadStringData(const std::string& data, Value* value) {
    std::string text;
    std::size_t end = 0;
    if (!ReadQuoted(data, &end, &text) || !OnlyBlankOrComment(data, end)) {
        return false;
    }
    value->type = platform::kValueString;
    NarrowToUtf16(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), value->data);
    value->data.push_back(0);
    value->data.push_back(0);
    return true;
}

// `dword:` and one to eight hex digits.
bool ReadDwordData(const std::string& data, Value* value) {
    const std::string digits = Trim(data.substr(std::strlen("dword:")));
    if (digits.empty() || digits.size() > 8) {
        return false;
    }
    std::uint32_t v = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) {
            return false;
        }
        v = v << 4 | static_cast<std::uint32_t>(d);
    }
    value->type = platform::kValueDword;
    value->data = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    return true;
}

// Reads `hex:` (binary) or `hex(type):` at data[0]; *bytesAt is where the bytes begin.
bool ReadHexType(const std::string& data, std::uint32_t* type, std::size_t* bytesAt) {
    if (StartsWith(data, 0, "hex:")) {
        *type = platform::kValueBinary;
        *bytesAt = 4;
        return true;
    }
    if (!StartsWith(data, 0, "hex(")) {
        return false;
    }
    const std::size_t close = data.find(')');
    if (close == std::string::npos || close == 4 || close > 12 || close + 1 >= data.size() ||
        data[close + 1] != ':') {
        return false;
    }
    *type = 0;
    for (std::size_t i = 4; i < close; ++i) {
        const int d = HexDigit(data[i]);
        if (d < 0) {
            return false;
        }
        *type = *type << 4 | static_cast<std::uint32_t>(d);
    }
    *bytesAt = close + 2;
    return true;
}

// Comma-separated bytes of one or two hex digits, blanks allowed around each, up to a comment.
bool ReadHexBytes(const std::string& s, std::size_t at, std::vector<std::uint8_t>* out) {
    out->clear();
    at = SkipBlanks(s, at);
    if (at == s.size() || s[at] == ';') {
        return true;
    }
    while (true) {
        const int hi = at < s.size() ? HexDigit(s[at]) : -1;
        if (hi < 0) {
            return false;
        }
        const int lo = at + 1 < s.size() ? HexDigit(s[at + 1]) : -1;
        if (lo < 0) {  // a single digit byte, as in "hex:1"
            out->push_back(static_cast<std::uint8_t>(hi));
            ++at;
        } else {
            out->push_back(static_cast<std::uint8_t>(hi * 16 + lo));
            at += 2;
        }
        at = SkipBlanks(s, at);
        if (at == s.size() || s[at] == ';') {
            return true;
        }
        if (s[at] != ',') {
            return false;
        }
        at = SkipBlanks(s, at + 1);
        if (at == s.size() || s[at] == ';') {
            return true;  // a comma closing the data, as a continued line leaves it
        }
    }
}

// `hex:` or `hex(type):` and its bytes; REGEDIT4 files carry strings in the ANSI code page.
bool ReadHexData(const std::string& data, bool regedit4, Value* value) {
    std::size_t bytesAt = 0;
    std::vector<std::uint8_t> bytes;
    if (!ReadHexType(data, &value->type, &bytesAt) || !ReadHexBytes(data, bytesAt, &bytes)) {
        return false;
    }
    if (regedit4 && registryrule::IsStringType(value->type)) {
        for (std::uint8_t b : bytes) {
            AppendUtf16(value->data, Cp1252(b));
        }
    } else {
        value->data = std::move(bytes);
    }
    return true;
}

// Parses `"name"=data` or `@=data` (continuations already joined). Sets *deletion for "=-".
bool ReadValueLine(const std::string& line, bool regedit4, Value* value, bool* deletion) {
    std::size_t at = 0;
    *deletion = false;
    if (!ReadName(line, &at, &value->name)) {
        return false;
    }
    const std::string data = line.substr(at);
    value->data.clear();
    if (StartsWith(data, 0, "-") && OnlyBlankOrComment(data, 1)) {
        *deletion = true;
        return true;
    }
    if (StartsWith(data, 0, "\"")) {
        return ReadStringData(data, value);
    }
    if (StartsWith(data, 0, "dword:")) {
        return ReadDwordData(data, value);
    }
    return ReadHexData(data, regedit4, value);
}

// Where the hex bytes of a value line begin, or npos when it holds no hex data.
std::size_t HexBytesStart(const std::string& line) {
    std::size_t at = 0;
    std::string name;
    std::uint32_t type = 0;
    std::size_t bytesAt = 0;
    if (!ReadName(line, &at, &name) || !ReadHexType(line.substr(at), &type, &bytesAt)) {
        return std::string::npos;
    }
    return at + bytesAt;
}

// Hex data goes on over the next line when it ends in a backslash outside any comment; nothing
// else continues (the registry editor wraps hex data only).
bool HexContinues(const std::string& line, std::size_t from) {
    const std::string data = Trim(line.substr(from));
    return !data.empty() && data.back() == '\\' && data.find(';') == std::string::npos;
}

// ---- writing one value ----

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string Hex(std::uint32_t v, int digits) {
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) {
        out[static_cast<std::size_t>(i)] = kHexDigits[v & 15];
    }
    return out;
}

// The fewest hex digits of v, as the type in "hex(7):" is written.
std::string HexNumber(std::uint32_t v) {
    int digits = 1;
    while (digits < 8 && (v >> (4 * digits)) != 0) {
        ++digits;
    }
    return Hex(v, digits);
}

// A REG_SZ that a quoted string can carry: one final NUL, none before it, no line breaks.
bool QuotableString(const Value& value, std::string* text) {
    if (value.type != platform::kValueString || value.data.size() < 2 ||
        value.data.size() % 2 != 0 || value.data[value.data.size() - 1] != 0 ||
        value.data[value.data.size() - 2] != 0) {
        return false;
    }
    *text = Utf16ToUtf8(value.data.data(), value.data.size() - 2);
    return text->find('\0') == std::string::npos && text->find('\n') == std::string::npos &&
           text->find('\r') == std::string::npos;
}

std::string FormatValue(const Value& value, bool regedit4) {
    std::string line = value.name.empty() ? "@=" : "\"" + Escape(value.name) + "\"=";
    std::string text;
    if (QuotableString(value, &text)) {
        return line + "\"" + Escape(text) + "\"";
    }
    if (value.type == platform::kValueDword && value.data.size() == 4) {
        const std::uint32_t v = value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                                static_cast<std::uint32_t>(value.data[3]) << 24;
        return line + "dword:" + Hex(v, 8);
    }
    std::vector<std::uint8_t> bytes = value.data;
    if (regedit4 && registryrule::IsStringType(value.type)) {
        bytes = Utf8ToAnsi(Utf16ToUtf8(value.data.data(), value.data.size()));
    }
    line += value.type == platform::kValueBinary ? "hex:" : "hex(" + HexNumber(value.type) + "):";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        line += Hex(bytes[i], 2);
        if (i + 1 < bytes.size()) {
            line += ',';
            if (line.size() >= kHexLineWidth) {
                out += line + "\\\n";
                line = "  ";
            }
        }
    }
    return out + line;
}

// Deleting a key deletes every key below it.
bool Covers(const std::string& deleted, const std::string& keyPath) {
    return !deleted.empty() &&
           (EqualNoCase(deleted, keyPath) ||
            (keyPath.size() > deleted.size() && keyPath[deleted.size()] == '\\' &&
             EqualNoCase(keyPath.substr(0, deleted.size()), deleted)));
}

// The section whose values are in force for keyPath at the end of the file, or -1.
int LiveSection(const Document& document, const std::string& keyPath) {
    int live = -1;
    for (std::size_t i = 0; i < document.sections.size(); ++i) {
        const Section& section = document.sections[i];
        if (section.deletion) {
            if (Covers(section.path, keyPath)) {
                live = -1;
            }
        } else if (EqualNoCase(section.path, keyPath)) {
            live = static_cast<int>(i);
        }
    }
    return live;
}

}  // namespace

Document Parse(const std::uint8_t* bytes, std::size_t size) {
    Document document;
    if (size > kMaxFileSize) {
        document.readable = false;
        document.damaged = true;
        return document;
    }
    const std::string text = DecodeFile(bytes, size, &document.encoding);
    std::vector<std::string> lines = SplitLines(text, &document.crlf);
    std::size_t i = 0;
    while (i < lines.size() && Trim(lines[i]).empty()) {
        ++i;
    }
    const std::string header = i < lines.size() ? Trim(lines[i]) : std::string();
    if (header == kHeader5) {
        document.regedit4 = false;
    } else if (header == kHeader4) {
        document.regedit4 = true;
    } else {
        // No registry file at all: nothing in it is read.
        document.readable = false;
        document.damaged = size > 0;
        document.encoding = Encoding::Utf8;
        document.crlf = false;
        return document;
    }
    ++i;
    Section* current = nullptr;
    for (; i < lines.size(); ++i) {
        const std::string& raw = lines[i];
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == ';') {
            Item item;
            item.text = raw;
            if (current != nullptr) {
                current->items.push_back(std::move(item));
            } else {
                document.preamble.push_back(raw);
            }
            continue;
        }
        if (line[0] == '[') {
            const std::size_t close = line.rfind(']');
            Section section;
            section.text = raw;
            if (close == std::string::npos || close < 2 || !OnlyBlankOrComment(line, close + 1)) {
                // A key line that is no key line: its values belong to no key.
                document.damaged = true;
                section.deletion = true;
                section.path.clear();
            } else {
                section.deletion = line[1] == '-';
                section.path =
                    line.substr(section.deletion ? 2 : 1, close - (section.deletion ? 2 : 1));
            }
            document.sections.push_back(std::move(section));
            current = &document.sections.back();
            continue;
        }
        // A value; hex data may go on over several lines, each ending in a backslash.
        std::string joined = line;
        std::string rawText = raw;
        const std::size_t hexAt = HexBytesStart(line);
        std::size_t from = hexAt;
        while (hexAt != std::string::npos && HexContinues(joined, from)) {
            joined.pop_back();
            if (i + 1 == lines.size()) {
                // The file ends where a next line was announced: written back, it would take
                // whatever comes to stand behind it.
                rawText.erase(rawText.rfind('\\'));
                break;
            }
            ++i;
            from = joined.size();
            joined += Trim(lines[i]);
            rawText += "\n" + lines[i];
        }
        Item item;
        item.text = rawText;
        bool deletion = false;
        if (current == nullptr || current->path.empty() || !(line[0] == '"' || line[0] == '@') ||
            !ReadValueLine(joined, document.regedit4, &item.value, &deletion)) {
            item.kind = Item::Kind::Unreadable;
            document.damaged = true;
        } else {
            item.kind = deletion ? Item::Kind::Deletion : Item::Kind::Value;
        }
        // A value before any key belongs to none; it is dropped (a continued one could
        // swallow the key line behind it when written back).
        if (current != nullptr) {
            current->items.push_back(std::move(item));
        } else {
            document.damaged = true;
        }
    }
    return document;
}

std::vector<std::uint8_t> Serialize(const Document& document) {
    const bool fresh = !document.readable;
    const bool regedit4 = fresh ? false : document.regedit4;
    std::string text = regedit4 ? kHeader4 : kHeader5;
    text += '\n';
    if (fresh) {
        text += '\n';
    } else {
        for (const std::string& line : document.preamble) {
            text += line + "\n";
        }
    }
    for (const Section& section : document.sections) {
        if (section.path.empty()) {
            continue;  // an unreadable key line; the old file keeps it
        }
        if (section.text.empty()) {
            if (!text.empty() && text.size() >= 2 && text.substr(text.size() - 2) != "\n\n") {
                text += '\n';
            }
            text += "[" + section.path + "]\n";
        } else {
            text += section.text + "\n";
        }
        for (const Item& item : section.items) {
            switch (item.kind) {
            case Item::Kind::Unreadable:
                break;  // dropped here; the old file is kept beside it
            case Item::Kind::Raw:
                text += item.text + "\n";
                break;
            case Item::Kind::Deletion:
            case Item::Kind::Value:
                if (!item.text.empty()) {
                    text += item.text + "\n";
                } else if (item.kind == Item::Kind::Value) {
                    text += FormatValue(item.value, regedit4) + "\n";
                }
                break;
            }
        }
    }
    // A section added at the end is followed by the blank line the editor writes.
    if (text.size() < 2 || text.substr(text.size() - 2) != "\n\n") {
        text += '\n';
    }
    if (!fresh && document.crlf) {
        std::string withCr;
        for (char c : text) {
            if (c == '\n') {
                withCr += '\r';
            }
            withCr += c;
        }
        text.swap(withCr);
    }
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 2 + 3);
    const Encoding encoding = fresh ? Encoding::Utf8 : document.encoding;
    switch (encoding) {
    case Encoding::Utf16le:
        out.push_back(0xFF);
        out.push_back(0xFE);
        NarrowToUtf16(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), out);
        break;
    case Encoding::Utf8Bom:
        out.push_back(0xEF);
        out.push_back(0xBB);
        out.push_back(0xBF);
        out.insert(out.end(), text.begin(), text.end());
        break;
    case Encoding::Utf8:
        out.assign(text.begin(), text.end());
        break;
    case Encoding::Ansi:
        out = Utf8ToAnsi(text);
        break;
    }
    return out;
}

const Value* Find(const Document& document, const std::string& keyPath, const std::string& name) {
    // Later lines win, as an import applies them in order: a key deletion drops what came before.
    const Value* found = nullptr;
    for (const Section& section : document.sections) {
        if (section.deletion) {
            if (Covers(section.path, keyPath)) {
                found = nullptr;
            }
            continue;
        }
        if (!EqualNoCase(section.path, keyPath)) {
            continue;
        }
        for (const Item& item : section.items) {
            if (item.kind == Item::Kind::Value && EqualNoCase(item.value.name, name)) {
                found = &item.value;
            } else if (item.kind == Item::Kind::Deletion && EqualNoCase(item.value.name, name)) {
                found = nullptr;
            }
        }
    }
    return found;
}

bool KeyExists(const Document& document, const std::string& keyPath) {
    return LiveSection(document, keyPath) >= 0;
}

void Set(Document& document, const std::string& keyPath, Value value) {
    int live = LiveSection(document, keyPath);
    if (live < 0) {
        Section section;
        section.path = keyPath;
        document.sections.push_back(std::move(section));
        live = static_cast<int>(document.sections.size()) - 1;
    }
    Section& section = document.sections[static_cast<std::size_t>(live)];
    for (auto it = section.items.rbegin(); it != section.items.rend(); ++it) {
        if ((it->kind == Item::Kind::Value || it->kind == Item::Kind::Deletion) &&
            EqualNoCase(it->value.name, value.name)) {
            // The registry keeps a value's name as first written when it is overwritten.
            value.name = it->value.name;
            it->kind = Item::Kind::Value;
            it->text.clear();
            it->value = std::move(value);
            return;
        }
    }
    Item item;
    item.kind = Item::Kind::Value;
    item.value = std::move(value);
    // Before the blank lines that end the section, so the file keeps its shape.
    auto at = section.items.end();
    while (at != section.items.begin() && (at - 1)->kind == Item::Kind::Raw &&
           Trim((at - 1)->text).empty()) {
        --at;
    }
    section.items.insert(at, std::move(item));
}

std::int32_t AnswerNarrowQuery(const Value& value, std::uint32_t* type, std::uint8_t* buffer,
                               std::uint32_t* size) {
    if (!registryrule::IsStringType(value.type)) {
        return registryrule::AnswerQuery(value.type, value.data.data(),
                                         static_cast<std::uint32_t>(value.data.size()), type,
                                         buffer, size);
    }
    const std::string narrow = Utf16ToUtf8(value.data.data(), value.data.size());
    return registryrule::AnswerQuery(value.type,
                                     reinterpret_cast<const std::uint8_t*>(narrow.data()),
                                     static_cast<std::uint32_t>(narrow.size()), type, buffer, size);
}

std::vector<std::uint8_t> StoredFromNarrow(std::uint32_t type, const std::uint8_t* data,
                                           std::uint32_t size) {
    std::vector<std::uint8_t> out;
    if (data == nullptr || size == 0) {
        return out;
    }
    if (registryrule::IsStringType(type)) {
        NarrowToUtf16(data, size, out);
    } else {
        out.assign(data, data + size);
    }
    return out;
}

}  // namespace regfile
