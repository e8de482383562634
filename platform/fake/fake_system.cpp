// Fake system service: scripted clock, screen, cursor, version, windows and libraries.
#include <algorithm>
#include <string>

#include "platform/fake/fake.h"
#include "platform/system.h"

namespace fake {

namespace {
// Answers questions about the clock, screen, cursor, version, windows and libraries from one
// scripted SystemState, and stores there what callers change. Calls are recorded except
// NarrowCharLength, PrimaryScreenSize and TopLevelWindowExists, which only answer. Libraries go in
// steps: opening one gives a numbered handle, FindLibraryEntry turns that number back into a name
// to look up its entries, and the password calls record their arguments without using the entry.
SystemState state;
}  // namespace

// Names of the libraries opened so far; a library handle is its index + 1.
std::vector<std::string> openedLibraries;

SystemState& System() { return state; }

void ResetSystem() {
    state = SystemState{};
    // Handles are positions in this list, so clearing it makes numbering start at 1 again and old
    // handles fail the range check until reused.
    openedLibraries.clear();
}

}  // namespace fake

namespace platform {

// Not recorded: a pure question that cuts ask once per character.
std::int32_t NarrowCharLength(const char* text, std::int32_t available) {
    const fake::SystemState& s = fake::System();
    // Plain char may be signed, and a byte such as 0xE0 would then be negative and miss both the
    // lead byte set and the range tests.
    const auto lead = static_cast<std::uint8_t>(text[0]);
    if (s.codePage == fake::NarrowCodePage::DoubleByte) {
        // A lead byte counts as a pair only when its second byte is within the text: 0x81 as the
        // last available byte, or just before the NUL, has length 1.
        return available >= 2 && text[1] != '\0' && s.leadBytes.count(lead) != 0 ? 2 : 1;
    }
    // Bytes below 0xC2 or above 0xF4 cannot begin a multi-byte UTF-8 sequence, so each stands
    // alone.
    if (s.codePage == fake::NarrowCodePage::SingleByte || lead < 0xC2 || lead > 0xF4) {
        return 1;
    }
    // 0xC3 announces 2 bytes, 0xE2 3 and 0xF0 4.
    const std::int32_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length > available) {
        return 1;
    }
    // Continuation bytes have 10 as their top bits. A NUL fails this test, so a sequence cut short
    // by the text's end gives 1 and nothing after the NUL is read.
    for (std::int32_t i = 1; i < length; ++i) {
        if ((static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

void FormatLocalTime(char* out, std::int32_t capacity) {
    fake::Record("FormatLocalTime()");
    if (capacity <= 0) {
        return;
    }
    const std::string& time = fake::System().localTime;
    // Keeps one byte for the NUL, which copy does not write: a capacity of 4 turns "12:34" into
    // "12:".
    const std::size_t length = std::min(time.size(), static_cast<std::size_t>(capacity - 1));
    time.copy(out, length);
    out[length] = '\0';
}

std::uint32_t TickCount() {
    fake::Record("TickCount()");
    return fake::System().tickCount;
}

void WriteDebugText(const char* text) {
    fake::Record("WriteDebugText()");
    fake::System().debugTexts.emplace_back(text);
}

Size PrimaryScreenSize() { return fake::System().screen; }

Point CursorPosition() {
    fake::Record("CursorPosition()");
    return fake::System().cursor;
}

void MoveCursor(Point to) {
    fake::SystemState& s = fake::System();
    // Records the position asked for, before the limits below change it.
    fake::Record(
        [&] { return "MoveCursor(" + std::to_string(to.x) + "," + std::to_string(to.y) + ")"; });
    if (s.clampCursor) {
        // The last valid column is width - 1: on a 1024 wide screen, x = 1500 becomes 1023 and x =
        // -5 becomes 0.
        to.x = to.x < 0 ? 0 : (to.x >= s.screen.width ? s.screen.width - 1 : to.x);
        to.y = to.y < 0 ? 0 : (to.y >= s.screen.height ? s.screen.height - 1 : to.y);
    }
    s.cursor = to;
}

std::uint32_t SystemVersion() {
    fake::Record("SystemVersion()");
    return fake::System().version;
}

bool TopLevelWindowExists(const char* className, const char* title) {
    return fake::System().windows.count({className, title}) != 0;
}

void SetSaverRunning(bool running) {
    fake::Record(running ? "SetSaverRunning(1)" : "SetSaverRunning(0)");
    fake::System().saverRunning.push_back(running);
}

Library OpenSystemLibrary(const char* fileName) {
    fake::Record([&] { return std::string("OpenSystemLibrary(") + fileName + ")"; });
    fake::SystemState& s = fake::System();
    if (s.libraries.count(fileName) == 0) {
        return Library{};
    }
    ++s.openLibraries;
    fake::openedLibraries.emplace_back(fileName);
    // The size after the append is index + 1, so zero is left to mean no library. Opening the same
    // name twice gives two handles.
    return static_cast<Library>(fake::openedLibraries.size());
}

LibraryEntry FindLibraryEntry(Library library, const char* entryName) {
    fake::Record([&] { return std::string("FindLibraryEntry(") + entryName + ")"; });
    const auto index = static_cast<std::size_t>(library);
    if (index == 0 || index > fake::openedLibraries.size()) {
        return LibraryEntry{};
    }
    const auto& entries = fake::System().libraries[fake::openedLibraries[index - 1]];
    if (entries.count(entryName) == 0) {
        return LibraryEntry{};
    }
    // The entry carries only its library's number, which is non-zero; two entries of one library
    // are therefore equal.
    return static_cast<LibraryEntry>(index);
}

void CloseSystemLibrary(Library library) {
    fake::Record("CloseSystemLibrary()");
    // Lowers the count but leaves the name in the list, because removing it would shift the
    // positions other handles stand for.
    if (!IsNone(library)) {
        --fake::System().openLibraries;
    }
}

void CallPasswordChange(LibraryEntry, const char* provider, std::uint32_t ownerWindow) {
    fake::Record([&] {
        return std::string("CallPasswordChange(") + provider + "," + std::to_string(ownerWindow) +
               ",0,0)";
    });
}

std::int32_t CallPasswordVerify(LibraryEntry, Window saverWindow) {
    fake::Record([&] {
        return "CallPasswordVerify(" + std::to_string(static_cast<std::uintptr_t>(saverWindow)) +
               ")";
    });
    return fake::System().verifyResult;
}

}  // namespace platform
