// The dialog's seam in a saver-only executable: the settings dialog lives in glyphrain-settings,
// which the front door starts for every command that opens it, so nothing here is ever asked
// to show anything. Keeps GTK out of the saver's process.
#include "platform/config_dialog.h"
#include "platform/preview.h"

namespace platform {

void ShowConfigDialog(std::uint32_t) {}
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
void AddTextItem(Window, std::int32_t, std::int32_t) {}
void DeleteListItem(Window, std::int32_t, std::int32_t) {}
void SelectListItem(Window, std::int32_t, std::int32_t) {}
std::int32_t SelectedListItem(Window, std::int32_t) { return -1; }
std::int32_t ListItemCount(Window, std::int32_t) { return 0; }
bool ReadListItem(Window, std::int32_t, std::int32_t, char*, std::int32_t) { return false; }
std::int32_t FindListItemPrefix(Window, std::int32_t, const char*) { return -1; }
void ReadEditText(Window, std::int32_t, char* out, std::int32_t capacity) {
    if (out != nullptr && capacity > 0) {
        *out = '\0';
    }
}
void FillFontList(Window, std::int32_t) {}
bool ChooseColour(Window, std::int32_t*) { return false; }
void ShowFailure(Window, std::int32_t) {}
std::int32_t DialogDisplayDpi(Window) { return 0; }
Size PreviewFrameSize(Window) { return Size{}; }
DrawContext AcquirePreviewFrameContext(Window) { return DrawContext{}; }
void ReleasePreviewFrameContext(Window, DrawContext) {}

DrawContext CreatePreviewSurface(std::int32_t, std::int32_t) { return DrawContext{}; }
void ReleasePreviewSurface() {}
DrawContext PreviewSurfaceContext() { return DrawContext{}; }
void SetSurfacePixel(DrawContext, std::int32_t, std::int32_t, PackedColour) {}
void CopyPreviewSurface(DrawContext, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        PackedColour) {}

}  // namespace platform
