// Fake system service: scripted clock, screen, cursor, version, windows and libraries.
#include <string>

#include "platform/fake/fake.h"
#include "platform/system.h"

namespace fake {

namespace {
SystemState state;
}  // namespace

// Names of the libraries opened so far; a library handle is its index + 1.
std::vector<std::string> openedLibraries;

SystemState& System() { return state; }

void ResetSystem() {
    state = SystemState{};
    openedLibraries.clear();
}

}  // namespace fake

namespace platform {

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
    fake::Record(
        [&] { return "MoveCursor(" + std::to_string(to.x) + "," + std::to_string(to.y) + ")"; });
    if (s.clampCursor) {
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
    return static_cast<LibraryEntry>(index);
}

void CloseSystemLibrary(Library library) {
    fake::Record("CloseSystemLibrary()");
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
