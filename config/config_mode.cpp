// Configuration mode: the dialog's initialization, its commands and previews, OK's copy and
// save, and the end, in that order of work, against the dialog seam.
#include "config/config_mode.h"

#include <cstring>

#include "app/startup.h"
#include "config/dialog_logic.h"
#include "config/persistence.h"
#include "config/settings.h"
#include "message/message_canvas.h"
#include "message/text_canvas.h"
#include "platform/config_dialog.h"
#include "platform/preview.h"
#include "rain/cell_grid.h"

namespace {

// A list item is read whole or not at all; a character may take up to four bytes of narrow
// text, so the buffer leaves room beyond the 255 an edit text can hold.
constexpr std::int32_t kItemTextCapacity = 1024;

struct ConfigModeState {
    char textBuffer[kEditTextCapacity];  // the message edit field, for Add and Preview
    char itemBuffer[kItemTextCapacity];  // one list item, for OK and the face pick
    // The glyph size and colour chosen so far, which the preview shows and OK stores.
    std::int32_t glyphSize;
    std::int32_t rainColour;
};

ConfigModeState state;

// A negative index stands for no selection and fails before the list is asked. On success the text
// is in state.itemBuffer; on false the buffer must not be used, as it may still hold an earlier
// text.
bool ReadItem(platform::Window dialog, std::int32_t listId, std::int32_t index) {
    return index >= 0 &&
           platform::ReadListItem(dialog, listId, index, state.itemBuffer, kItemTextCapacity);
}

// A text that fills the buffer may have been cut inside a character: it is read again whole
// and cut on a character.
void ReadMessageText(platform::Window dialog) {
    platform::ReadEditText(dialog, IDC_MESSAGE_COMBO, state.textBuffer, kEditTextCapacity);
    if (std::strlen(state.textBuffer) < kEditTextCapacity - 1) {
        return;
    }
    platform::ReadEditText(dialog, IDC_MESSAGE_COMBO, state.itemBuffer, kItemTextCapacity);
    CopyWholeCharacters(state.textBuffer, kEditTextCapacity, kEditTextCapacity - 1,
                        state.itemBuffer,
                        static_cast<std::uint32_t>(std::strlen(state.itemBuffer)));
}

// The picture of the chosen grid, stretched to the scale-1 grid's size, so that it stands for
// the same screen at any glyph size; the message's cells in the chosen colour.
void CopySurfaceCentred(platform::Window dialog, platform::DrawContext frame) {
    const platform::Size client = platform::PreviewFrameSize(dialog);
    platform::CopyPreviewSurface(frame, CentredOffset(client.width, cellGrid.maxColumns),
                                 CentredOffset(client.height, cellGrid.maxRows),
                                 cellGrid.visibleColumns, cellGrid.visibleRows,
                                 static_cast<platform::PackedColour>(state.rainColour));
}

void UseChosenGrid(platform::Window dialog) {
    UsePreviewGrid(CellSizeFor(state.glyphSize, platform::DialogDisplayDpi(dialog)));
}

void ShowPreviewButtonState(platform::Window dialog) {
    platform::EnableControl(dialog, IDC_PREVIEW, PreviewButtonEnabled(settings.AlwaysPreview));
}

std::int32_t CheckState(platform::Window dialog, std::int32_t id) {
    return FlagFromCheck(platform::CheckBoxState(dialog, id));
}

// DecodeCommand sends every selection change here without looking at the control, so a pick in the
// message list also arrives and simply takes the current face again. The preview is posted, not
// drawn: a Windows combo box reports the change before its edit field shows the new text, and
// ShowPreview reads that field.
void SelectionChanged(platform::Window dialog) {
    if (ReadItem(dialog, IDC_FONT_NAME, platform::SelectedListItem(dialog, IDC_FONT_NAME))) {
        TakeFontName(state.itemBuffer);
    }
    platform::PostPreviewCommand(dialog);
}

void ShowPreview(platform::Window dialog) {
    UseChosenGrid(dialog);
    const std::int32_t pointSize = platform::TrackbarPosition(dialog, IDC_FONT_SIZE);
    ReadMessageText(dialog);
    messageCanvas.ClearGlyphMask();
    messageCanvas.RasterizeMessage(state.textBuffer, pointSize);
    const platform::DrawContext frame = platform::AcquirePreviewFrameContext(dialog);
    messageCanvas.DrawMaskPreview(platform::PreviewSurfaceContext());
    CopySurfaceCentred(dialog, frame);
    platform::ReleasePreviewFrameContext(dialog, frame);
}

// Changes only the dialog's list; messageList is rebuilt from it at OK. An empty text can
// therefore enter the list here, and AppendMessage leaves it out later.
void AddMessage(platform::Window dialog) {
    ReadMessageText(dialog);
    platform::AddListItem(dialog, IDC_MESSAGE_COMBO, state.textBuffer);
    platform::PostPreviewCommand(dialog);
}

void ClearMessage(platform::Window dialog) {
    const std::int32_t selected = platform::SelectedListItem(dialog, IDC_MESSAGE_COMBO);
    // Without a selected item, nothing is deleted, but item 0 is still selected and previewed.
    if (selected >= 0) {
        platform::DeleteListItem(dialog, IDC_MESSAGE_COMBO, selected);
    }
    platform::SelectListItem(dialog, IDC_MESSAGE_COMBO, 0);
    platform::PostPreviewCommand(dialog);
}

void ConfirmDialog(platform::Window dialog) {
    const std::int32_t count = platform::ListItemCount(dialog, IDC_MESSAGE_COMBO);
    BeginMessageList();
    for (std::int32_t i = 0; i < count; ++i) {
        if (ReadItem(dialog, IDC_MESSAGE_COMBO, i) && !AppendMessage(state.itemBuffer)) {
            break;  // sixteen texts kept; the rest are dropped
        }
    }
    std::int32_t positions[kTrackbarCount];
    for (std::int32_t i = 0; i < kTrackbarCount; ++i) {
        positions[i] = platform::TrackbarPosition(dialog, Trackbars()[i].id);
    }
    StoreTrackbarPositions(positions);
    StoreDisplayChoices({CheckState(dialog, IDC_EVERY_MONITOR), CheckState(dialog, IDC_SHOW_CLOCK),
                         state.glyphSize, state.rainColour});
    // Settings that could not be written are never reported as saved: the dialog stays open.
    if (!SaveSettings()) {
        platform::ShowFailure(dialog, IDS_SAVE_FAILED);
        return;
    }
    platform::EndConfigDialog(dialog);
}

void GlyphSizePicked(platform::Window dialog) {
    state.glyphSize = GlyphSizeOfItem(platform::SelectedListItem(dialog, IDC_GLYPH_SIZE));
    platform::PostPreviewCommand(dialog);
}

// A named colour is taken as it is; the user's own item opens the chooser on the colour chosen
// so far. The list then shows what was taken, the item before the chooser when it was cancelled.
void ColourPicked(platform::Window dialog) {
    const std::int32_t item = platform::SelectedListItem(dialog, IDC_RAIN_COLOUR);
    std::int32_t colour = state.rainColour;
    if (NamedColourOfItem(item, &colour) ||
        (item == kCustomColourItem && platform::ChooseColour(dialog, &colour))) {
        state.rainColour = PlainColour(colour);
    }
    platform::SelectListItem(dialog, IDC_RAIN_COLOUR, ColourItem(state.rainColour));
    platform::PostPreviewCommand(dialog);
}

void FillDisplayChoices(platform::Window dialog) {
    platform::SetCheckBox(dialog, IDC_EVERY_MONITOR, settings.EveryMonitor != 0);
    platform::SetCheckBox(dialog, IDC_SHOW_CLOCK, settings.ShowClock != 0);
    for (std::int32_t i = 0; i < kGlyphSizeItems; ++i) {
        platform::AddTextItem(dialog, IDC_GLYPH_SIZE, IDS_GLYPH_SIZE_AUTOMATIC + i);
    }
    platform::SelectListItem(dialog, IDC_GLYPH_SIZE, GlyphSizeItem(state.glyphSize));
    for (std::int32_t i = 0; i < kColourItems; ++i) {
        platform::AddTextItem(dialog, IDC_RAIN_COLOUR, IDS_RAIN_GREEN + i);
    }
    platform::SelectListItem(dialog, IDC_RAIN_COLOUR, ColourItem(state.rainColour));
}

}  // namespace

// The surface has to exist before the dialog starts, as previews draw into it and repaints copy
// from it, and may go only once the modal dialog has returned.
std::int32_t RunConfigDialog(std::uint32_t hostWindow) {
    platform::CreatePreviewSurface(cellGrid.maxColumns, cellGrid.maxRows);
    platform::ShowConfigDialog(hostWindow);
    platform::ReleasePreviewSurface();
    return 0;
}

void StartConfigDialog(platform::Window dialog) {
    CreateTextCanvas();
    state.glyphSize = settings.GlyphSize;
    state.rainColour = PlainColour(settings.RainColor);
    UseWholeGrid();
    for (std::int32_t i = 0; i < messageList.count; ++i) {
        platform::AddListItem(dialog, IDC_MESSAGE_COMBO, messageList.texts[i]);
    }
    platform::SelectListItem(dialog, IDC_MESSAGE_COMBO, 0);
    platform::PostPreviewCommand(dialog);  // the first preview runs whatever AlwaysPreview says
    const TrackbarSpec* bars = Trackbars();
    for (std::int32_t i = 0; i < kTrackbarCount; ++i) {
        platform::SetTrackbarRange(dialog, bars[i].id, bars[i].setting->minimum,
                                   bars[i].setting->maximum);
    }
    for (std::int32_t i = 0; i < kTrackbarCount; ++i) {
        if (bars[i].tickFrequency != 0) {
            platform::SetTrackbarTicks(dialog, bars[i].id, bars[i].tickFrequency);
        }
    }
    for (std::int32_t i = 0; i < kTrackbarCount; ++i) {
        platform::SetTrackbarPosition(dialog, bars[i].id, settings.*bars[i].setting->field);
    }
    platform::SetCheckBox(dialog, IDC_ALWAYS_PREVIEW, settings.AlwaysPreview != 0);
    platform::SetCheckBox(dialog, IDC_RANDOMIZE, settings.Randomize != 0);
    platform::SetCheckBox(dialog, IDC_BOLD, settings.FontBold != 0);
    ShowPreviewButtonState(dialog);
    platform::FillFontList(dialog, IDC_FONT_NAME);
    // A prefix search from item 1 round to item 0; -1 clears the selection.
    platform::SelectListItem(
        dialog, IDC_FONT_NAME,
        platform::FindListItemPrefix(dialog, IDC_FONT_NAME, settings.FontName));
    FillDisplayChoices(dialog);
}

std::int32_t ConfigDialogCommand(platform::Window dialog, std::int32_t notification,
                                 std::int32_t controlId) {
    const DialogCommand command = DecodeCommand(notification, controlId, settings.AlwaysPreview);
    switch (command) {
    case DialogCommand::SelectionChanged:
        SelectionChanged(dialog);
        break;
    case DialogCommand::Preview:
        ShowPreview(dialog);
        break;
    case DialogCommand::Add:
        AddMessage(dialog);
        break;
    case DialogCommand::Clear:
        ClearMessage(dialog);
        break;
    case DialogCommand::Ok:
        ConfirmDialog(dialog);
        break;
    case DialogCommand::Cancel:
        platform::EndConfigDialog(dialog);
        break;
    case DialogCommand::AlwaysPreviewClicked:
        settings.AlwaysPreview = CheckState(dialog, IDC_ALWAYS_PREVIEW);
        ShowPreviewButtonState(dialog);
        break;
    case DialogCommand::RandomizeClicked:
        settings.Randomize = CheckState(dialog, IDC_RANDOMIZE);
        break;
    case DialogCommand::BoldClicked:
        settings.FontBold = CheckState(dialog, IDC_BOLD);
        if (settings.AlwaysPreview != 0) {
            platform::PostPreviewCommand(dialog);
        }
        break;
    case DialogCommand::GlyphSizePicked:
        GlyphSizePicked(dialog);
        break;
    case DialogCommand::ColourPicked:
        ColourPicked(dialog);
        break;
    case DialogCommand::None:
        break;
    }
    return CommandResult(command);
}

// Stores nothing: the moved position stays in the control, where ShowPreview and ConfirmDialog
// read it.
void ConfigDialogScrolled(platform::Window dialog, std::int32_t controlId) {
    if (ScrollPreviews(controlId, settings.AlwaysPreview)) {
        platform::PostPreviewCommand(dialog);
    }
}

// Copies the picture last drawn into the surface without rasterizing again. The context belongs to
// the caller, so it isn't released here as ShowPreview releases the one it acquires.
bool PaintConfigPreview(platform::Window dialog, std::int32_t controlId,
                        platform::DrawContext context) {
    if (controlId != IDC_PREVIEW_FRAME) {
        return false;
    }
    CopySurfaceCentred(dialog, context);
    return true;
}

void CloseConfigDialog(platform::Window dialog) { platform::EndConfigDialog(dialog); }

// Counterpart of CreateTextCanvas in StartConfigDialog.
void StopConfigDialog(platform::Window) { ReleaseTextCanvas(); }

void ResetConfigMode() { state = ConfigModeState{}; }
