// Decisions of the configuration dialog.
#include "config/dialog_logic.h"

#include <cstring>

#include "rain/cell_grid.h"
#include "render/rain_colour.h"

namespace {

// Rain speed keeps the control's default tick of one per position.
constexpr TrackbarSpec kTrackbars[kTrackbarCount] = {
    {IDC_RAIN_SPEED, 0, &kGlyphrainSpeedSetting},
    {IDC_DENSITY, 5, &kDensitySetting},
    {IDC_MESSAGE_SPEED, 50, &kMessageSpeedSetting},
    {IDC_FONT_SIZE, 2, &kFontSizeSetting},
};

// FillDisplayChoices adds the list's texts as IDS_GLYPH_SIZE_AUTOMATIC + i, so the ids from
// automatic to the last size must span exactly kGlyphSizeItems.
static_assert(IDS_GLYPH_SIZE_4 - IDS_GLYPH_SIZE_AUTOMATIC + 1 == kGlyphSizeItems);
static_assert(IDS_RAIN_CUSTOM - IDS_RAIN_GREEN == kCustomColourItem);
// An item's index in the colour list is also its index in kRainColours, and the custom item comes
// right after the last named one. A colour added to the table alone stops the build here.
static_assert(sizeof kRainColours / sizeof kRainColours[0] == kCustomColourItem);

// Item k of the glyph-size list beyond automatic is a scale of k + 1 halves.
constexpr std::int32_t kFirstHalves = 2;

}  // namespace

const TrackbarSpec* Trackbars() { return kTrackbars; }

DialogCommand DecodeCommand(std::int32_t notification, std::int32_t controlId,
                            std::int32_t alwaysPreview) {
    // The notification code is tested before the control id, because the same control can send
    // several codes. A selection change in a list other than these two, the message list included,
    // becomes SelectionChanged whatever alwaysPreview says.
    if (notification == kSelectionChangeCode) {
        return controlId == IDC_GLYPH_SIZE    ? DialogCommand::GlyphSizePicked
               : controlId == IDC_RAIN_COLOUR ? DialogCommand::ColourPicked
                                              : DialogCommand::SelectionChanged;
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

// While every change posts its own preview, the button has nothing to add and is disabled.
bool PreviewButtonEnabled(std::int32_t alwaysPreview) { return alwaysPreview == 0; }

// Font size is the one trackbar ShowPreview reads, so moving the others would redraw the same
// picture.
bool ScrollPreviews(std::int32_t controlId, std::int32_t alwaysPreview) {
    return controlId == IDC_FONT_SIZE && alwaysPreview != 0;
}

std::int32_t FlagFromCheck(std::uint32_t state) { return state != 0 ? 1 : 0; }

// Negative when the picture is larger than the client area, which crops it on both sides: 100 and
// 137 give -18, as the division truncates toward zero.
std::int32_t CentredOffset(std::int32_t clientExtent, std::int32_t pictureExtent) {
    return (clientExtent - pictureExtent) / 2;
}

void UseWholeGrid() {
    cellGrid.visibleRows = cellGrid.maxRows;
    cellGrid.visibleColumns = cellGrid.maxColumns;
}

void TakeFontName(const char* face) {
    const std::size_t length = std::strlen(face);
    // The name must fit both in bytes, with its terminator, and in characters. One that is empty
    // or too long leaves the earlier FontName in place.
    if (length == 0 || length >= sizeof settings.FontName ||
        CountCharacters(face, static_cast<std::uint32_t>(length)) > kFontNameCharacters) {
        return;
    }
    std::memcpy(settings.FontName, face, length + 1);
}

// Positions come in the order of Trackbars(), as ConfirmDialog reads them. One outside its
// setting's range leaves that setting unchanged.
void StoreTrackbarPositions(const std::int32_t (&positions)[kTrackbarCount]) {
    for (std::int32_t i = 0; i < kTrackbarCount; ++i) {
        const NumericSetting& setting = *kTrackbars[i].setting;
        if (InRange(setting, positions[i])) {
            settings.*setting.field = positions[i];
        }
    }
}

void BeginMessageList() { messageList = MessageList{}; }

// False tells the caller to stop: the list is full, perhaps through this very text. An empty text
// takes no slot and does not end the loop.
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

// Inverse of GlyphSizeOfItem: 3 halves is item 3 - 2 + 1 = 2, and item 2 gives back 2 - 1 + 2 = 3.
// A size out of range shows as item 0, automatic.
std::int32_t GlyphSizeItem(std::int32_t glyphSize) {
    return glyphSize >= kGlyphSizeSetting.minimum && glyphSize <= kGlyphSizeSetting.maximum
               ? glyphSize - kFirstHalves + 1
               : 0;
}

// Item 0 and -1, no selection, both give the default.
std::int32_t GlyphSizeOfItem(std::int32_t item) {
    return item >= 1 && item < kGlyphSizeItems ? item - 1 + kFirstHalves
                                               : kGlyphSizeSetting.defaultValue;
}

std::int32_t ColourItem(std::int32_t colour) {
    for (std::int32_t i = 0; i < kCustomColourItem; ++i) {
        if (kRainColours[i].colour == PlainColour(colour)) {
            return i;
        }
    }
    return kCustomColourItem;
}

// On false, colour is left untouched; ColourPicked relies on this to open the chooser on the
// current colour.
bool NamedColourOfItem(std::int32_t item, std::int32_t* colour) {
    if (item < 0 || item >= kCustomColourItem) {
        return false;
    }
    *colour = kRainColours[item].colour;
    return true;
}

std::int32_t PlainColour(std::int32_t colour) { return colour & 0x00FFFFFF; }

void UsePreviewGrid(std::int32_t cell) {
    UseWholeGrid();
    // Returning here also keeps a zero cell out of the divisions below.
    if (cell <= kCellWidth) {
        return;  // the scale-1 grid: the maxima themselves
    }
    const std::int32_t columns = cellGrid.screenWidth / cell;
    // One row more than fits whole: a height of 1080 with cells of 28 gives 38 + 1 = 39, the last
    // one cut by the edge.
    const std::int32_t rows = cellGrid.screenHeight / cell + 1;
    cellGrid.visibleColumns = columns < cellGrid.maxColumns ? columns : cellGrid.maxColumns;
    cellGrid.visibleRows = rows < cellGrid.maxRows ? rows : cellGrid.maxRows;
}

// Changes only the settings in memory, so it has to run before SaveSettings. A size or colour out
// of range keeps the earlier value.
void StoreDisplayChoices(const DisplayChoices& choices) {
    settings.EveryMonitor = choices.everyMonitor != 0 ? 1 : 0;
    settings.ShowClock = choices.showClock != 0 ? 1 : 0;
    if (InRange(kGlyphSizeSetting, choices.glyphSize)) {
        settings.GlyphSize = choices.glyphSize;
    }
    if (InRange(kRainColorSetting, choices.rainColour)) {
        settings.RainColor = choices.rainColour;
    }
}
