// Arbitrary registry contents fed to LoadSettings: whether the key opens, and every value's
// presence, failure status, type, size and bytes come from the input. What is loaded must be
// what a reference of the load rules, written apart from the loader, gives for the same
// contents; and a save of what was loaded must load back the same.
//
// Input: one byte for the key, then for each of the nine values a control byte (presence and
// failure status, type), two bytes of length (up to 8191; for the two texts also 16 times that:
// far past the first 4096-byte offer, which only texts meet) and the
// data: the next bytes of the input, or one byte repeated. Numbers stay short: any length past
// 4 fails their query alike, and long data costs every run that makes it.
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/core_reset.h"
#include "config/persistence.h"
#include "config/settings.h"
#include "platform/fake/fake.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr char kKey[] = "Software\\Brixo\\Glyphrain Screen Saver";
constexpr std::size_t kTextBound = SIZE_MAX;  // a text value of any size is read

struct NumberRule {
    const char* name;
    std::int32_t Settings::*field;
    std::int32_t low, high;
    bool flag;
};
constexpr NumberRule kNumbers[] = {
    {"MessageSpeed", &Settings::MessageSpeed, 50, 500, false},
    {"GlyphrainSpeed", &Settings::GlyphrainSpeed, 1, 10, false},
    {"Density", &Settings::Density, 5, 50, false},
    {"FontSize", &Settings::FontSize, 8, 30, false},
    {"FontBold", &Settings::FontBold, 0, 0, true},
    {"Preview", &Settings::AlwaysPreview, 0, 0, true},
    {"Randomize", &Settings::Randomize, 0, 0, true},
};
constexpr const char* kTextNames[] = {"FontName", "Messages"};

// Statuses a query or an open may fail with; 0 fails nothing.
constexpr std::int32_t kStatuses[] = {5, 2, 234, 6, 1, 0, 13, 1018};
constexpr std::uint32_t kTypes[] = {4, 1, 7, 3, 2, 0, 11, 4};

using fuzz::Check;
using fuzz::Input;

// A number is taken only from a DWORD (4), a text only from REG_SZ, REG_EXPAND_SZ or
// REG_MULTI_SZ (1, 2, 7); a value of another type counts as missing.
bool IsNumber(std::uint32_t type) { return type == 4; }
bool IsText(std::uint32_t type) { return type == 1 || type == 2 || type == 7; }

// The bytes a successful query offering `offered` bytes returns of a value of a type taken, or
// null when it fails or the type is not taken. The stored bytes themselves: values run up to
// 128 KiB, and a copy per query would be most of a run.
const std::vector<std::uint8_t>* Query(const char* name, std::size_t offered,
                                       bool (*taken)(std::uint32_t)) {
    const fake::RegistryState& registry = fake::Registry();
    if (registry.openStatus != 0) {
        return nullptr;
    }
    const auto failure = registry.queryFailures.find(name);
    if (failure != registry.queryFailures.end() && failure->second != 0) {
        return nullptr;
    }
    const auto key = registry.keys.find(kKey);
    if (key == registry.keys.end()) {
        return nullptr;
    }
    const auto value = key->second.find(name);
    if (value == key->second.end() || value->second.data.size() > offered ||
        !taken(value->second.type)) {
        return nullptr;
    }
    return &value->second.data;
}

// Where the text at [at, end) ends: its first NUL, or end.
const std::uint8_t* TextEnd(const std::uint8_t* at, const std::uint8_t* end) {
    const void* nul = at != end ? std::memchr(at, 0, static_cast<std::size_t>(end - at)) : nullptr;
    return nul != nullptr ? static_cast<const std::uint8_t*>(nul) : end;
}

// The load rules, stated over the stored contents.
struct Expected {
    Settings settings;
    std::vector<std::string> messages;
};

Expected ReferenceLoad() {
    Expected out;
    for (const NumberRule& rule : kNumbers) {
        // No bytes hold no number; fewer than 4 fill the low-order bytes.
        const std::vector<std::uint8_t>* bytes = Query(rule.name, 4, IsNumber);
        if (bytes == nullptr || bytes->empty()) {
            continue;
        }
        std::uint32_t u = 0;
        for (std::size_t i = 0; i < bytes->size(); ++i) {
            u |= static_cast<std::uint32_t>((*bytes)[i]) << (8 * i);
        }
        const auto v = static_cast<std::int32_t>(u);
        if (rule.flag) {
            out.settings.*rule.field = v != 0 ? 1 : 0;
        } else if (v >= rule.low && v <= rule.high) {
            out.settings.*rule.field = v;
        }
    }
    if (const std::vector<std::uint8_t>* bytes = Query("FontName", kTextBound, IsText)) {
        const std::uint8_t* begin = bytes->data();
        const std::size_t length = std::min<std::size_t>(
            static_cast<std::size_t>(TextEnd(begin, begin + bytes->size()) - begin),
            kFontNameCharacters);
        std::memset(out.settings.FontName, 0, sizeof out.settings.FontName);
        std::copy_n(begin, length, out.settings.FontName);
    }
    if (const std::vector<std::uint8_t>* bytes = Query("Messages", kTextBound, IsText)) {
        const std::uint8_t* end = bytes->data() + bytes->size();
        for (const std::uint8_t* at = bytes->data(); at != end;) {
            const std::uint8_t* text = TextEnd(at, end);
            if (text == at || out.messages.size() == kMessageSlots) {
                break;
            }
            // An overlong entry keeps 63 characters (each a byte in the fake's default code
            // page); one cut off by the end keeps what is there.
            out.messages.emplace_back(at, at + std::min<std::ptrdiff_t>(text - at, 63));
            at = text == end ? end : text + 1;
        }
    }
    return out;
}

void CheckTerminated(const char* field, std::size_t capacity) {
    Check(std::memchr(field, 0, capacity) != nullptr);
}

void CheckLoaded(const Expected& expected) {
    const Settings& e = expected.settings;
    Check(settings.MessageSpeed == e.MessageSpeed && settings.GlyphrainSpeed == e.GlyphrainSpeed &&
          settings.Density == e.Density && settings.FontSize == e.FontSize &&
          settings.FontBold == e.FontBold && settings.AlwaysPreview == e.AlwaysPreview &&
          settings.Randomize == e.Randomize);
    CheckTerminated(settings.FontName, kFontNameCapacity);
    Check(std::strcmp(settings.FontName, e.FontName) == 0);
    Check(messageList.count == static_cast<std::int32_t>(expected.messages.size()));
    for (std::int32_t i = 0; i < messageList.count; ++i) {
        CheckTerminated(messageList.texts[i], kMessageSlotSize);
        Check(messageList.texts[i] == expected.messages[static_cast<std::size_t>(i)]);
    }
    Check(fake::Registry().openKeys == 0);
}

// Each value's bytes, kept from one run to the next: a new vector of up to 128 KiB per value and
// run, on fresh pages under ASan, took a third of the time. What lies beyond the bytes of this
// run is poisoned while the registry holds them, so that ASan still sees a read past their end.
std::vector<std::uint8_t> dataStore[9];

std::vector<std::uint8_t> TakeStore(std::size_t n) {
    std::vector<std::uint8_t>& kept = dataStore[n];
    ASAN_UNPOISON_MEMORY_REGION(kept.data(), kept.capacity());
    return std::move(kept);
}

void PoisonBeyond(const std::vector<std::uint8_t>& bytes) {
    ASAN_POISON_MEMORY_REGION(bytes.data() + bytes.size(), bytes.capacity() - bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fake::ResetRegistry();  // what a run touches: the registry, the settings and the list
    ResetSettings();
    Input in{data, size};
    const std::uint8_t keyControl = in.Byte();
    if ((keyControl & 7) == 7) {
        fake::Registry().openStatus = kStatuses[(keyControl >> 3) & 7];
    }

    // Straight into the key, which the load's open would create.
    fake::RegistryValues& values = fake::Registry().keys[kKey];
    const char* names[9];
    for (std::size_t i = 0; i < 7; ++i) {
        names[i] = kNumbers[i].name;
    }
    names[7] = kTextNames[0];
    names[8] = kTextNames[1];
    for (std::size_t n = 0; n < 9; ++n) {
        const char* name = names[n];
        const bool text = n >= 7;
        const std::uint8_t control = in.Byte();
        if ((control & 3) == 0) {
            continue;  // no such value
        }
        if ((control & 3) == 1) {
            fake::Registry().queryFailures[name] = kStatuses[(control >> 2) & 7];
        }
        const std::uint32_t type = kTypes[(control >> 5) & 7];
        const std::uint8_t low = in.Byte();
        const std::uint8_t high = in.Byte();
        std::size_t length = low | static_cast<std::size_t>(high & 0x1F) << 8;
        if ((high & 0x40) != 0 && text) {
            length *= 16;
        }
        std::vector<std::uint8_t> bytes = TakeStore(n);
        if ((high & 0x80) != 0) {
            bytes.assign(length, in.Byte());  // long data from a short input
        } else {
            const std::size_t taken = std::min(length, in.size);
            bytes.assign(in.data, in.data + taken);
            in.data += taken;
            in.size -= taken;
        }
        PoisonBeyond(bytes);
        values[name] = fake::RegistryValue{type, std::move(bytes)};
    }

    const Expected expected = ReferenceLoad();
    LoadSettings();
    CheckLoaded(expected);

    // What was loaded survives a save and a load in a fresh state.
    for (std::size_t n = 0; n < 9; ++n) {
        const auto value = values.find(names[n]);
        if (value != values.end()) {
            dataStore[n] = std::move(value->second.data);
        }
    }
    fake::ResetRegistry();
    SaveSettings();
    ResetSettings();
    LoadSettings();
    CheckLoaded(expected);
    return 0;
}
