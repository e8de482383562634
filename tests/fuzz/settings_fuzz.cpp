// Arbitrary registry contents fed to LoadSettings: every value's presence, type, size and bytes
// come from the input. Whatever is stored, the fields stay within their capacities and ranges,
// and a save of what was loaded loads back the same.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config/persistence.h"
#include "config/settings.h"
#include "platform/fake/fake.h"

namespace {

constexpr char kKey[] = "Software\\Brixo\\Glyphrain Screen Saver";
constexpr const char* kNames[] = {"MessageSpeed", "GlyphrainSpeed", "Density",
                                  "FontSize",     "FontBold",       "Preview",
                                  "Randomize",    "FontName",       "Messages"};

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t Byte() {
        if (size == 0) {
            return 0;
        }
        --size;
        return *data++;
    }
};

void Check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

bool Terminated(const char* field, std::size_t capacity) {
    return std::memchr(field, 0, capacity) != nullptr;
}

void CheckFields(const Settings& loaded) {
    Check(loaded.MessageSpeed >= 50 && loaded.MessageSpeed <= 500);
    Check(loaded.GlyphrainSpeed >= 1 && loaded.GlyphrainSpeed <= 10);
    Check(loaded.Density >= 5 && loaded.Density <= 50);
    Check(loaded.FontSize >= 8 && loaded.FontSize <= 30);
    Check(loaded.FontBold == 0 || loaded.FontBold == 1);
    Check(loaded.AlwaysPreview == 0 || loaded.AlwaysPreview == 1);
    Check(loaded.Randomize == 0 || loaded.Randomize == 1);
    Check(Terminated(loaded.FontName, kFontNameCapacity));
    Check(messageList.count >= 0 && messageList.count <= kMessageSlots);
    for (std::int32_t i = 0; i < messageList.count; ++i) {
        Check(Terminated(messageList.texts[i], kMessageSlotSize));
        const auto first = static_cast<std::uint8_t>(messageList.texts[i][0]);
        Check(first != 0 && first < 0x80);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Only the registry is used; the call log would grow without bound across runs.
    fake::SetRecording(false);
    fake::ResetRegistry();
    ResetSettings();
    Input in{data, size};
    for (const char* name : kNames) {
        const std::uint8_t control = in.Byte();
        if ((control & 3) == 0) {
            continue;  // no such value
        }
        if ((control & 3) == 1) {
            fake::Registry().queryFailures[name] = 5;
        }
        const std::uint32_t type = in.Byte() % 12;
        // Sizes run past the 4096-byte buffer the texts are read into.
        std::size_t length = in.Byte() | (static_cast<std::size_t>(in.Byte() & 0x1F) << 8);
        std::vector<std::uint8_t> bytes;
        const bool repeat = (control & 4) != 0;  // long data from one byte, short inputs
        const std::uint8_t fill = repeat ? in.Byte() : 0;
        for (std::size_t i = 0; i < length && (repeat || in.size > 0); ++i) {
            bytes.push_back(repeat ? fill : in.Byte());
        }
        fake::StoreValue(kKey, name, type, bytes);
    }
    LoadSettings();
    CheckFields(settings);

    // What was loaded survives a save and a load in a fresh state.
    const Settings loaded = settings;
    const MessageList loadedList = messageList;
    fake::ResetRegistry();
    SaveSettings();
    ResetSettings();
    LoadSettings();
    Check(settings.MessageSpeed == loaded.MessageSpeed && settings.Density == loaded.Density &&
          settings.GlyphrainSpeed == loaded.GlyphrainSpeed &&
          settings.FontSize == loaded.FontSize && settings.FontBold == loaded.FontBold &&
          settings.AlwaysPreview == loaded.AlwaysPreview && settings.Randomize == loaded.Randomize);
    Check(std::strcmp(settings.FontName, loaded.FontName) == 0);
    Check(messageList.count == loadedList.count);
    for (std::int32_t i = 0; i < messageList.count; ++i) {
        Check(std::strcmp(messageList.texts[i], loadedList.texts[i]) == 0);
    }
    return 0;
}
