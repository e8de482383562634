// Linux backend of platform/config_dialog.h until the settings dialog exists: showing the dialog
// says, on standard output, where the settings are kept and returns at once, as a dialog that
// cannot be shown does; no control ever exists, so the control calls have nothing to act on.
#include <cstdio>

#include "config/settings.h"
#include "platform/config_dialog.h"
#include "platform/linux/regfile_registry.h"

namespace platform {

void ShowConfigDialog(std::uint32_t) {
    const std::string file = regfile::SettingsFilePath();
    std::printf(
        "The Glyphrain settings dialog comes with the next version.\n"
        "Until then the settings are read from %s,\n"
        "a registry-editor file with the key [HKEY_CURRENT_USER\\%s]:\n"
        "write it by hand or drop in one exported from the Windows registry editor.\n",
        file.c_str(), kSettingsKey);
    std::fflush(stdout);
}

void EndConfigDialog(Window) {}
void PostPreviewCommand(Window) {}
void EnableControl(Window, std::int32_t, bool) {}
void SetTrackbarRange(Window, std::int32_t, std::int32_t, std::int32_t) {}
void SetTrackbarTicks(Window, std::int32_t, std::int32_t) {}
void SetTrackbarPosition(Window, std::int32_t, std::int32_t) {}
std::int32_t TrackbarPosition(Window, std::int32_t) { return 0; }
void SetCheckBox(Window, std::int32_t, bool) {}
std::uint32_t CheckBoxState(Window, std::int32_t) { return 0; }
void AddListItem(Window, std::int32_t, const char*) {}
void DeleteListItem(Window, std::int32_t, std::int32_t) {}
void SelectListItem(Window, std::int32_t, std::int32_t) {}
std::int32_t SelectedListItem(Window, std::int32_t) { return -1; }
std::int32_t ListItemCount(Window, std::int32_t) { return 0; }
bool ReadListItem(Window, std::int32_t, std::int32_t, char*, std::int32_t) { return false; }
std::int32_t FindListItemPrefix(Window, std::int32_t, const char*) { return -1; }

void ReadEditText(Window, std::int32_t, char* out, std::int32_t capacity) {
    if (out != nullptr && capacity > 0) {
        out[0] = '\0';
    }
}

void FillFontList(Window, std::int32_t) {}
Size PreviewFrameSize(Window) { return Size{0, 0}; }
DrawContext AcquirePreviewFrameContext(Window) { return DrawContext{}; }
void ReleasePreviewFrameContext(Window, DrawContext) {}

}  // namespace platform
