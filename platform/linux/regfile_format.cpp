// The registry editor's export format: decoding, parsing, queries, changes and writing back.
#include "platform/linux/regfile_format.h"

#include <cstring>

#include "platform/linux/narrow_text.h"

namespace regfile {

namespace {

using narrow::AppendUtf8;
using narrow::Cp1252;
using narrow::DecodeUtf8;

constexpr char kHeader5[] = "Windows Registry Editor Version 5.00";
constexpr char kHeader4[] = "REGEDIT4";
constexpr std::size_t kHexLineWidth = 76;  // where the registry editor wraps hex data

// REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ. Their data is held as UTF-16LE whatever the file's
// encoding, so each way in or out through narrow bytes has to convert these types and leave the
// others alone.
bool IsStringType(std::uint32_t type) { return type == 1 || type == 2 || type == 7; }

// ---- code points ----

void AppendUtf16(std::vector<std::uint8_t>& out, std::uint32_t code) {
    auto unit = [&out](std::uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    // Above the 16-bit range a surrogate pair is needed. U+1F600 less 0x10000 is 0xF600: its upper
    // bits 0x3D give 0xD83D, its lower ten bits 0x200 give 0xDE00, stored as 3D D8 00 DE.
    if (code >= 0x10000) {
        code -= 0x10000;
        unit(0xD800 | (code >> 10));
        unit(0xDC00 | (code & 0x3FF));
    } else {
        unit(code);
    }
}

// DecodeUtf8 answers 0 for a malformed sequence. Empty and plain ASCII input passes, so DecodeFile
// takes such files for UTF-8 and not for ANSI.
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
        // The test of i + 1 keeps the look at the second half inside the buffer when the text ends
        // in a high surrogate. D83D DE00 joins to 0x10000 + 0xF400 + 0x200 = 0x1F600, and the
        // extra step skips the half just used.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const std::uint32_t low = p[2 * i + 2] | p[2 * i + 3] << 8;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // A joined pair is 0x10000 or more by now, so what is left in this range is a half without
        // its partner.
        if (u >= 0xD800 && u <= 0xDFFF) {
            u = '?';
        }
        AppendUtf8(out, u);
    }
    return out;
}

// The way back from DecodeFile's ANSI branch, also used for narrow strings in REGEDIT4 data. A
// malformed byte becomes '?' and is stepped over singly, so the loop moves on whatever the input.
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
        // Set beforehand, so that '?' is written for a character where ToCp1252 leaves the byte
        // alone.
        std::uint8_t byte = '?';
        narrow::ToCp1252(code, &byte);
        out.push_back(byte);
        i += used;
    }
    return out;
}

// ---- decoding the file ----

std::string DecodeFile(const std::uint8_t* bytes, std::size_t size, Encoding* encoding) {
    // The marks are tested before the UTF-8 check: FF FE is not valid UTF-8, and a UTF-16 file
    // would otherwise be read as ANSI. The mark itself is not part of the text; Serialize writes
    // it again from *encoding.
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
    // The text is UTF-8 inside the program, so valid bytes are taken as they are. One malformed
    // sequence turns the whole file into ANSI, read byte by byte: a lone E9 becomes C3 A9.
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

// The first line alone decides *crlf, which Serialize then applies to the whole file. A carriage
// return before a line feed is removed from each line, so mixed endings come out uniform.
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
        // The piece after a final line feed is not a line: "a\nb\n" gives two lines, not three.
        // Empty text gives none.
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

std::string Trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) {
        ++a;
    }
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) {
        --b;
    }
    return s.substr(a, b - a);
}

// Folds A to Z only. Other letters, held as UTF-8 bytes, must match exactly, so key or value names
// that differ in the case of an accented letter count as different.
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        x = (x >= 'A' && x <= 'Z') ? static_cast<char>(x + 32) : x;
        y = (y >= 'A' && y <= 'Z') ? static_cast<char>(y + 32) : y;
        if (x != y) {
            return false;
        }
    }
    return true;
}

// ---- parsing one value ----

// Reads a quoted text at s[*at] ('"' there); unescapes \\ and \" (and, leniently, \n, \r and
// \0). False when the closing quote is missing.
bool ReadQuoted(const std::string& s, std::size_t* at, std::string* out) {
    // Starts behind the opening quote. *at moves only on success, to just past the closing quote,
    // where the callers go on to look for '=' or a comment; on failure *out holds whatever was
    // read so far.
    std::size_t i = *at + 1;
    out->clear();
    while (i < s.size()) {
        const char ch = s[i];
        if (ch == '"') {
            *at = i + 1;
            return true;
        }
        // An escape not known here keeps its backslash, so \x stays \x. A backslash that is the
        // last character has nothing to escape and is taken as itself; the text then ends unclosed
        // and is refused.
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

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads bytes separated by commas, with blanks allowed around them: "1, 2f" gives 01 2F. Nothing
// at all is valid and gives no bytes, as an empty "hex:" needs. *out may hold part of the data
// when the answer is false.
bool ParseHexBytes(const std::string& s, std::vector<std::uint8_t>* out) {
    out->clear();
    std::size_t i = 0;
    const std::string text = Trim(s);
    if (text.empty()) {
        return true;
    }
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const int hi = i < text.size() ? HexDigit(text[i]) : -1;
        const int lo = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        if (hi < 0) {
            return false;
        }
        if (lo < 0) {  // a single digit byte, as in "hex:1"
            out->push_back(static_cast<std::uint8_t>(hi));
            ++i;
        } else {
            out->push_back(static_cast<std::uint8_t>(hi * 16 + lo));
            i += 2;
        }
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i == text.size()) {
            break;
        }
        // Two bytes without a comma between them, as in "0102", are refused and not guessed at.
        if (text[i] != ',') {
            return false;
        }
        // A comma at the very end is accepted, since the loop then stops; a doubled one fails at
        // the next digit test.
        ++i;
    }
    return true;
}

bool OnlyBlankOrComment(const std::string& s, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == ';') return true;
        if (s[i] != ' ' && s[i] != '\t') return false;
    }
    return true;
}

// Parses `"name"=data` or `@=data` (continuations already joined). Sets *deletion for "=-".
bool ParseValueLine(const std::string& line, bool regedit4, Value* value, bool* deletion) {
    // The line must not be empty. Parse has already seen that it begins with '"' or '@', and
    // joining continuations does not change that first character.
    std::size_t at = 0;
    *deletion = false;
    if (line[0] == '@') {
        value->name.clear();
        at = 1;
    } else if (!ReadQuoted(line, &at, &value->name)) {
        return false;
    }
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at >= line.size() || line[at] != '=') {
        return false;
    }
    ++at;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::string rest = line.substr(at);
    // Tested before any data form. The name is already set, which is what Find and Set match a
    // deletion by. A '-' followed by more than blanks or a comment is no deletion and fails
    // further down.
    if (rest.size() >= 1 && rest[0] == '-' && OnlyBlankOrComment(rest, 1)) {
        *deletion = true;
        return true;
    }
    value->data.clear();
    if (!rest.empty() && rest[0] == '"') {
        std::string text;
        std::size_t end = 0;
        if (!ReadQuoted(rest, &end, &text) || !OnlyBlankOrComment(rest, end)) {
            return false;
        }
        // A quoted string leaves out its terminator, but the stored value carries it: "ab" becomes
        // 61 00 62 00 and then 00 00. QuotableString looks for these two zero bytes when the value
        // is written.
        value->type = 1;
        NarrowToUtf16(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), value->data);
        value->data.push_back(0);
        value->data.push_back(0);
        return true;
    }
    if (rest.compare(0, 6, "dword:") == 0) {
        const std::string digits = Trim(rest.substr(6));
        // Eight hex digits fill 32 bits; a ninth would push the first out of v. Fewer are fine:
        // "dword:1f" gives 0x1F, stored low byte first as 1F 00 00 00.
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
        value->type = 4;
        value->data = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                       static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        return true;
    }
    std::size_t colon;
    if (rest.compare(0, 4, "hex:") == 0) {
        value->type = 3;
        colon = 3;
    } else if (rest.compare(0, 4, "hex(") == 0) {
        // The digits start at offset 4, so a bracket at 4 means an empty type and one beyond 12
        // means more than eight digits. The length is tested before the character behind the
        // bracket is read.
        const std::size_t close = rest.find(')');
        if (close == std::string::npos || close == 4 || close > 12 || close + 1 >= rest.size() ||
            rest[close + 1] != ':') {
            return false;
        }
        std::uint32_t type = 0;
        for (std::size_t i = 4; i < close; ++i) {
            const int d = HexDigit(rest[i]);
            if (d < 0) {
                return false;
            }
            type = type << 4 | static_cast<std::uint32_t>(d);
        }
        value->type = type;
        colon = close + 1;
    } else {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::string data = rest.substr(colon + 1);
    // Hex data has no semicolon of its own, so the first one starts a comment and the rest of the
    // line is cut off.
    const std::size_t comment = data.find(';');
    if (comment != std::string::npos) {
        data.resize(comment);
    }
    if (!ParseHexBytes(data, &bytes)) {
        return false;
    }
    // In a REGEDIT4 file hex(2):25,00 is one narrow character and its NUL, and becomes 25 00 00
    // 00. In a version 5 file the same types are UTF-16LE already, and widening them again would
    // spoil them.
    if (regedit4 && IsStringType(value->type)) {
        // REGEDIT4 files carry narrow strings in the ANSI code page.
        for (std::uint8_t b : bytes) {
            AppendUtf16(value->data, Cp1252(b));
        }
    } else {
        value->data = std::move(bytes);
    }
    return true;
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

// A REG_SZ that a quoted string can carry: one final NUL, none before it, no line breaks.
bool QuotableString(const Value& value, std::string* text) {
    if (value.type != 1 || value.data.size() < 2 || value.data.size() % 2 != 0 ||
        value.data[value.data.size() - 1] != 0 || value.data[value.data.size() - 2] != 0) {
        return false;
    }
    *text = Utf16ToUtf8(value.data.data(), value.data.size() - 2);
    // Text with an inner NUL or a line break would not survive as one quoted line, so the value
    // goes out as hex(1) instead.
    return text->find('\0') == std::string::npos && text->find('\n') == std::string::npos &&
           text->find('\r') == std::string::npos;
}

// Picks the first form that carries the value without loss of its type: quoted text, then dword,
// then hex. Odd values, such as type 4 with other than four bytes, end as hex with the type in
// brackets. An empty name is the key's default value, written as @.
std::string FormatValue(const Value& value, bool regedit4) {
    std::string line = value.name.empty() ? "@=" : "\"" + Escape(value.name) + "\"=";
    std::string text;
    if (QuotableString(value, &text)) {
        return line + "\"" + Escape(text) + "\"";
    }
    if (value.type == 4 && value.data.size() == 4) {
        char digits[9];
        const std::uint32_t v = value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                                static_cast<std::uint32_t>(value.data[3]) << 24;
        static const char hex[] = "0123456789abcdef";
        for (int i = 0; i < 8; ++i) {
            // Shifts of 28 down to 0 take the highest digit first, and all eight are written: 31
            // becomes 0000001f.
            digits[i] = hex[(v >> (28 - 4 * i)) & 15];
        }
        digits[8] = '\0';
        return line + "dword:" + digits;
    }
    std::vector<std::uint8_t> bytes = value.data;
    // Parse widens these types when it reads a REGEDIT4 file, so they have to be narrowed here or
    // they would be widened twice on the next read.
    if (regedit4 && IsStringType(value.type)) {
        bytes = Utf8ToAnsi(Utf16ToUtf8(value.data.data(), value.data.size()));
    }
    if (value.type == 3) {
        line += "hex:";
    } else {
        static const char hex[] = "0123456789abcdef";
        std::string type;
        std::uint32_t t = value.type;
        // The test comes last so that type 0 still gets its one digit, hex(0).
        do {
            type.insert(type.begin(), hex[t & 15]);
            t >>= 4;
        } while (t != 0);
        line += "hex(" + type + "):";
    }
    std::string out;
    static const char hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        line += hex[bytes[i] >> 4];
        line += hex[bytes[i] & 15];
        // A line is broken only behind a comma and never after the last byte, so each backslash
        // has a line to continue on. For "a"=hex: the first line has 8 + 3 * 23 = 77 characters
        // before the backslash, and later ones 2 + 3 * 25 = 77.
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
    // The character behind the prefix must be a backslash: deleting Software\A covers Software\A\B
    // but not Software\AB. An empty path covers nothing, which keeps the damaged key lines Parse
    // records as deletions from removing keys.
    return !deleted.empty() &&
           (EqualNoCase(deleted, keyPath) ||
            (keyPath.size() > deleted.size() && keyPath[deleted.size()] == '\\' &&
             EqualNoCase(keyPath.substr(0, deleted.size()), deleted)));
}

// The section whose values are in force for keyPath at the end of the file, or -1.
int LiveSection(const Document& document, const std::string& keyPath) {
    // Goes through the sections in file order, so the last one for the key wins unless a deletion
    // follows it. [K], [-K], [K] gives 2; without the third section it gives -1. Set adds to the
    // section found here.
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
    // Refused before any decoding. Damaged is set as well, to tell this case from an empty file.
    if (size > kMaxFileSize) {
        document.readable = false;
        document.damaged = true;
        return document;
    }
    const std::string text = DecodeFile(bytes, size, &document.encoding);
    std::vector<std::string> lines = SplitLines(text, &document.crlf);
    std::size_t i = 0;
    // Blank lines before the header are skipped and not kept in the preamble, so writing back
    // starts with the header.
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
        // An empty file is unreadable but not damaged: there was nothing in it to lose. The
        // encoding and line ending found by the decoding steps are put back, so that none of the
        // foreign file's form stays in the document.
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
            // Blank and comment lines are kept untrimmed, in their place among the values, so the
            // file is written back as its owner laid it out. Those before the first key go to the
            // preamble.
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
            // The last bracket ends the key, so a key name may itself contain ']'. "[]" closes at
            // 1 and is refused for having no path.
            const std::size_t close = line.rfind(']');
            Section section;
            section.text = raw;
            if (close == std::string::npos || close < 2 || !OnlyBlankOrComment(line, close + 1)) {
                // A key line that is no key line: its values belong to no key.
                document.damaged = true;
                // With an empty path this deletion covers no key, and Find skips the values under
                // it. They are marked unreadable below, since a section without a path takes none.
                section.deletion = true;
                section.path.clear();
            } else {
                section.deletion = line[1] == '-';
                section.path =
                    line.substr(section.deletion ? 2 : 1, close - (section.deletion ? 2 : 1));
            }
            document.sections.push_back(std::move(section));
            // Taken anew after each push_back, because growing the vector moves the sections and
            // an older pointer would dangle.
            current = &document.sections.back();
            continue;
        }
        // A value, perhaps continued over several lines ending in a backslash.
        std::string joined = line;
        std::string rawText = raw;
        // The pieces are joined without backslashes and indentation for parsing, while rawText
        // keeps them as written for an unchanged write-back. A backslash on the file's last line
        // has nothing to continue with and stays.
        while (!joined.empty() && joined.back() == '\\' && i + 1 < lines.size()) {
            joined.pop_back();
            ++i;
            joined += Trim(lines[i]);
            rawText += "\n" + lines[i];
        }
        Item item;
        item.text = rawText;
        bool deletion = false;
        // The order matters: current is tested before its path is read, and the first character
        // before ParseValueLine relies on it.
        if (current == nullptr || current->path.empty() || !(line[0] == '"' || line[0] == '@') ||
            !ParseValueLine(joined, document.regedit4, &item.value, &deletion)) {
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

// Entries that were not changed are written from their original text, so a change to one value
// leaves the form of the others alone. A document that was not readable becomes a new UTF-8 file
// with the version 5 header, holding just the sections added since.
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
        // Set creates sections without text, so an empty one marks a new key. It gets its line
        // built from the path, with a blank line before it unless one is there already.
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
                // Set clears the text of a value it overwrites and adds new ones without any.
                // Empty text therefore means the value has to be formatted afresh; otherwise the
                // old line still says the same.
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
    // Up to here lines end in a bare line feed, as SplitLines took the carriage returns off.
    // Adding them in one pass at the end keeps them from being doubled.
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
    // UTF-16 takes at most two bytes for each byte of UTF-8, and the longest mark is three bytes.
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
    // Values of a key that appears in several sections add up: with "a" in the first [K] and "b"
    // in the second, both are found. A deletion of the key or of the name clears what came before,
    // but a later line can set it again. The pointer returned leads into the document and does not
    // outlast a change to it.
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

// A key counts when it has a live section of its own. One known only as the parent of another,
// such as A where the file has just [A\B], is reported as absent.
bool KeyExists(const Document& document, const std::string& keyPath) {
    return LiveSection(document, keyPath) >= 0;
}

void Set(Document& document, const std::string& keyPath, Value value) {
    // A key that is absent, or deleted further up, gets a new section at the end, behind any
    // deletion that would otherwise cover it.
    int live = LiveSection(document, keyPath);
    if (live < 0) {
        Section section;
        section.path = keyPath;
        document.sections.push_back(std::move(section));
        live = static_cast<int>(document.sections.size()) - 1;
    }
    Section& section = document.sections[static_cast<std::size_t>(live)];
    // Searched from the end, because the last entry of a name is the one in force; changing an
    // earlier one would have no effect on Find. A deletion entry is turned into a value in its
    // place.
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
    // The walk back stops at a comment, so a new value goes below the section's closing comments
    // and above its trailing blank lines.
    section.items.insert(at, std::move(item));
}

// Goes in with the buffer's capacity in *size and comes out with the bytes needed. A null buffer
// asks for the size alone. When the room is too small nothing is copied and kMoreData is returned,
// so the caller can try again with *size bytes.
std::int32_t AnswerNarrowQuery(const Value& value, std::uint8_t* buffer, std::uint32_t* size) {
    std::string narrow;
    const std::uint8_t* data = value.data.data();
    std::size_t length = value.data.size();
    if (IsStringType(value.type)) {
        // Text is answered as UTF-8, and the length follows from that and not from the stored
        // bytes: "ab" with its NUL is stored in six and answered in three.
        narrow = Utf16ToUtf8(value.data.data(), value.data.size());
        data = reinterpret_cast<const std::uint8_t*>(narrow.data());
        length = narrow.size();
    }
    const auto needed = static_cast<std::uint32_t>(length);
    if (buffer != nullptr && needed > 0) {
        if (needed > *size) {
            *size = needed;
            return kMoreData;
        }
        std::memcpy(buffer, data, needed);
        // Text stored without a terminator gets one if the buffer has room, but *size does not
        // count it. An exact fit stays unterminated.
        if (IsStringType(value.type) && needed < *size && buffer[needed - 1] != 0) {
            buffer[needed] = 0;
        }
    }
    *size = needed;
    return kSuccess;
}

// The counterpart of AnswerNarrowQuery for values being set. No terminator is added: "ab" passed
// with size 3 is stored as 61 00 62 00 00 00, while size 2 stores no NUL, and FormatValue then
// writes a type 1 value as hex(1) and not as quoted text.
std::vector<std::uint8_t> StoredFromNarrow(std::uint32_t type, const std::uint8_t* data,
                                           std::uint32_t size) {
    std::vector<std::uint8_t> out;
    if (data == nullptr || size == 0) {
        return out;
    }
    if (IsStringType(type)) {
        NarrowToUtf16(data, size, out);
    } else {
        out.assign(data, data + size);
    }
    return out;
}

}  // namespace regfile
