// Decisions of the configuration dialog.
#include "config/dialog_logic.h"

#include <cstring>

#include "rain/cell_grid.h"

namespace {

// Rain speed keeps the control's default tick of one per position.
constexpr TrackbarSpec kTrackbars[kTrackbarCount] = {
    {IDC_RAIN_SPEED, 0, &kGlyphrainSpeedSetting},
    {IDC_DENSITY, 5, &kDensitySetting},
    {IDC_MESSAGE_SPEED, 50, &kMessageSpeedSetting},
    {IDC_FONT_SIZE, 2, &kFontSizeSetting},
};

}  // namespace

const TrackbarSpec* Trackbars() { return kTrackbars; }

DialogCommand DecodeCommand(std::int32_t notification, std::int32_t controlId,
                            std::int32_t alwaysPreview) {
    if (notification == kSelectionChangeCode) {
        return DialogCommand::SelectionChanged;
    }
    if (notification == kEditChangeCode) {
        return alwaysPreview != 0 ? DialogCommand::SelectionChanged : DialogCommand::None;
    }
    switch (controlId) {
    case IDC_PREVIEW:
        return DialogCommand::Preview;
    case IDC_ADD:
        return DialogCommand::Add;
    case IDC_CLEAR:
        return DialogCommand::Clear;
    case kOkId:
        return DialogCommand::Ok;
    case kCancelId:
        return DialogCommand::Cancel;
    case IDC_ALWAYS_PREVIEW:
        return DialogCommand::AlwaysPreviewClicked;
    case IDC_RANDOMIZE:
        return DialogCommand::RandomizeClicked;
    case IDC_BOLD:
        return DialogCommand::BoldClicked;
    default:
        return DialogCommand::None;
    }
}

std::int32_t CommandResult(DialogCommand command) {
    return command == DialogCommand::Cancel ? 1 : 0;
}

bool PreviewButtonEnabled(std::int32_t alwaysPreview) { return alwaysPreview == 0; }

bool ScrollPreviews(std::int32_t controlId, std::int32_t alwaysPreview) {
    return controlId == IDC_FONT_SIZE && alwaysPreview != 0;
}

std::int32_t FlagFromCheck(std::uint32_t state) { return state != 0 ? 1 : 0; }

std::int32_t CentredOffset(std::int32_t clientExtent, std::int32_t pictureExtent) {
    return (clientExtent - pictureExtent) / 2;
}

void UseWholeGrid() {
    cellGrid.visibleRows = cellGrid.maxRows;
    cellGrid.visibleColumns = cellGrid.maxColumns;
}

void TakeFontName(const char* face) {
    const std::size_t length = std::strlen(face);
    if (length == 0 || length >= sizeof settings.FontName ||
        CountCharacters(face, static_cast<std::uint32_t>(length)) > kFontNameCharacters) {
        return;
    }
    std::memcpy(settings.FontName, face, length + 1);
}

void StoreTrackbarPositions(const std::int32_t (&positions)[kTrackbarCount]) {
    for (std::int32_t i = 0; i < kTrackbarCount; ++i) {
        const NumericSetting& setting = *kTrackbars[i].setting;
        if (InRange(setting, positions[i])) {
            settings.*setting.field = positions[i];
        }
    }
}

void BeginMessageList() { messageList = MessageList{}; }

bool AppendMessage(const char* text) {
    if (messageList.count >= kMessageSlots) {
        return false;
    }
    if (text[0] != '\0') {
        CopyWholeCharacters(messageList.texts[messageList.count], kMessageSlotSize,
                            kMessageCharacters, text,
                            static_cast<std::uint32_t>(std::strlen(text)));
        ++messageList.count;
    }
    return messageList.count < kMessageSlots;
}
