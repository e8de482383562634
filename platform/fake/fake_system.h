// Scripted state of the fake system service.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/handles.h"

namespace fake {

// How the fake's narrow code page groups bytes into characters.
enum class NarrowCodePage {
    SingleByte,  // every byte a character, as Windows-1252
    DoubleByte,  // a lead byte of leadBytes and the byte after it, as a Windows ANSI code page
    Utf8,        // UTF-8 sequences, as on Linux
};

struct SystemState {
    std::uint32_t tickCount = 0x00010001;  // low 16 bits 1: a known seed
    std::string localTime = "12:34";       // what FormatLocalTime gives
    platform::Size screen{1024, 768};
    platform::Point cursor{512, 384};
    bool clampCursor = true;             // limit moves to the screen, as the system does
    std::uint32_t version = 0x1DB10106;  // NT family (top bit clear)
    std::set<std::pair<std::string, std::string>> windows;  // existing (class, title) pairs
    std::vector<std::string> debugTexts;  // each WriteDebugText, as the channel shows it
    std::vector<bool> saverRunning;       // each SetSaverRunning value
    // Loadable libraries and their entries; opened libraries still held.
    std::map<std::string, std::set<std::string>> libraries;
    std::int32_t openLibraries = 0;
    std::int32_t verifyResult = 1;  // what a password verification entry answers
    NarrowCodePage codePage = NarrowCodePage::SingleByte;
    std::set<std::uint8_t> leadBytes = {0x81, 0x82, 0x83, 0x88, 0x89, 0xE0};  // a few of 932's
};

SystemState& System();

}  // namespace fake
