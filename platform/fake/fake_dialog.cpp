// Fake configuration dialog: controls that keep their state, a queue of posted commands and a
// modal loop that plays a script of user actions through the core's handlers.
#include <algorithm>
#include <cstring>
#include <string>

#include "config/config_mode.h"
#include "config/dialog_logic.h"
#include "platform/config_dialog.h"
#include "platform/fake/fake.h"
#include "resources/resource.h"

namespace fake {

namespace {

// The single dialog that both halves of this code share: the scripted user actions in fake and the
// services in platform read and write it, whatever window handle they are passed. A test fills it
// through Dialog() before ShowConfigDialog and can inspect it afterwards, since closing leaves the
// control values in place.
DialogState state;

// Runs what is queued, as the modal loop does before it waits for the user again.
void RunPosted() {
    // The ended flag is tested before each command, so a handler that ends the dialog leaves the
    // rest of the queue unrun. A command posted by a handler runs in this same loop, after those
    // already waiting.
    while (!state.ended && !state.posted.empty()) {
        const std::int32_t id = state.posted.front();
        // Removed before the handler runs, because the handler may post to this same queue.
        state.posted.pop_front();
        ConfigDialogCommand(kDialogWindow, 0, id);
    }
}

std::string Id(std::int32_t controlId) { return std::to_string(controlId); }

}  // namespace

DialogState& Dialog() { return state; }

// The script goes with the rest, so it has to be installed after a reset.
void ResetDialog() { state = DialogState{}; }

void ClickButton(std::int32_t controlId) {
    // Looked up with find, since operator[] would turn a clicked push button into a check box. The
    // state flips before the command is sent, so the handler already reads the new one; any
    // non-zero state becomes 0.
    const auto check = state.checks.find(controlId);
    if (check != state.checks.end()) {
        check->second = check->second != 0 ? 0 : 1;
    }
    ConfigDialogCommand(kDialogWindow, 0, controlId);
}

void TypeText(const std::string& text) {
    // Stored before the notification, so that ReadEditText inside the handler returns the new
    // text. The list's selection stays as it was.
    state.editText = text;
    ConfigDialogCommand(kDialogWindow, kEditChangeCode, IDC_MESSAGE_COMBO);
}

void PickListItem(std::int32_t controlId, std::int32_t index) {
    // Goes through the service, so the pick also appears in the call log, and for the message list
    // the edit field is updated before the handler runs.
    platform::SelectListItem(kDialogWindow, controlId, index);
    ConfigDialogCommand(kDialogWindow, kSelectionChangeCode, controlId);
}

void DragTrackbar(std::int32_t controlId, std::int32_t position) {
    Trackbar& bar = state.trackbars[controlId];
    // Held to the range last set: with a range of 0 to 100, a drag to 120 stops at 100. The
    // handler is called even when the position does not change.
    bar.position = std::clamp(position, bar.minimum, bar.maximum);
    ConfigDialogScrolled(kDialogWindow, controlId);
}

void RepaintPreviewFrame() {
    // Hands over the fixed context without acquiring it, so this call itself leaves framesHeld
    // alone.
    PaintConfigPreview(kDialogWindow, IDC_PREVIEW_FRAME, kPreviewFrameContext);
}

void PressCloseBox() { CloseConfigDialog(kDialogWindow); }

}  // namespace fake

namespace platform {

void ShowConfigDialog(std::uint32_t hostWindow) {
    fake::Record([&] { return "ShowConfigDialog(" + std::to_string(hostWindow) + ")"; });
    fake::DialogState& dialog = fake::Dialog();
    dialog.owner = hostWindow;
    dialog.shown = true;
    // A previous run leaves this true, which would make the loops below skip everything.
    dialog.ended = false;
    StartConfigDialog(fake::kDialogWindow);
    fake::RunPosted();
    // Each step's posted commands are drained before the next step, so a step sees the effects of
    // the one before. If StartConfigDialog already ended the dialog, no step runs, yet
    // StopConfigDialog is still called.
    for (std::size_t step = 0; step < dialog.script.size() && !dialog.ended; ++step) {
        dialog.script[step]();
        fake::RunPosted();
    }
    // A script that runs out without ending the dialog gets the close box pressed, so this call
    // returns instead of waiting for more input.
    if (!dialog.ended) {
        fake::PressCloseBox();
    }
    // Commands still queued die with the window.
    dialog.posted.clear();
    StopConfigDialog(fake::kDialogWindow);
    dialog.shown = false;
}

void EndConfigDialog(Window) {
    fake::Record("EndConfigDialog()");
    // Only sets the flag: the current handler runs to its end, and the modal loop notices
    // afterwards.
    fake::Dialog().ended = true;
}

void PostPreviewCommand(Window) {
    fake::Record("PostPreviewCommand()");
    // The queue leads straight to the command handler, so neither the enabled state nor
    // ClickButton's toggling plays a part.
    fake::Dialog().posted.push_back(IDC_PREVIEW);
}

void EnableControl(Window, std::int32_t controlId, bool enabled) {
    fake::Record([&] {
        return "EnableControl(" + fake::Id(controlId) + "," + std::to_string(enabled) + ")";
    });
    fake::Dialog().enabled[controlId] = enabled;
}

void SetTrackbarRange(Window, std::int32_t controlId, std::int32_t minimum, std::int32_t maximum) {
    fake::Record([&] {
        return "SetTrackbarRange(" + fake::Id(controlId) + "," + std::to_string(minimum) + "," +
               std::to_string(maximum) + ")";
    });
    fake::Trackbar& bar = fake::Dialog().trackbars[controlId];
    bar.minimum = minimum;
    bar.maximum = maximum;
    // Narrowing the range moves the thumb: a position of 80 becomes 50 under a range of 1 to 50.
    bar.position = std::clamp(bar.position, minimum, maximum);
}

void SetTrackbarTicks(Window, std::int32_t controlId, std::int32_t frequency) {
    fake::Record([&] {
        return "SetTrackbarTicks(" + fake::Id(controlId) + "," + std::to_string(frequency) + ")";
    });
    fake::Dialog().trackbars[controlId].ticks = frequency;
}

void SetTrackbarPosition(Window, std::int32_t controlId, std::int32_t position) {
    fake::Record([&] {
        return "SetTrackbarPosition(" + fake::Id(controlId) + "," + std::to_string(position) + ")";
    });
    fake::Trackbar& bar = fake::Dialog().trackbars[controlId];
    // Clamped to the current range, so the range must be set first for a position outside the old
    // one to be kept.
    bar.position = std::clamp(position, bar.minimum, bar.maximum);
}

std::int32_t TrackbarPosition(Window, std::int32_t controlId) {
    fake::Record([&] { return "TrackbarPosition(" + fake::Id(controlId) + ")"; });
    return fake::Dialog().trackbars[controlId].position;
}

void SetCheckBox(Window, std::int32_t controlId, bool checked) {
    fake::Record(
        [&] { return "SetCheckBox(" + fake::Id(controlId) + "," + std::to_string(checked) + ")"; });
    // Having an entry here is what makes ClickButton treat the id as a check box.
    fake::Dialog().checks[controlId] = checked ? 1 : 0;
}

std::uint32_t CheckBoxState(Window, std::int32_t controlId) {
    fake::Record([&] { return "CheckBoxState(" + fake::Id(controlId) + ")"; });
    // An id never set reads as clear, and the lookup adds it, so later clicks toggle it.
    return fake::Dialog().checks[controlId];
}

void AddListItem(Window, std::int32_t controlId, const char* text) {
    fake::Record([&] { return "AddListItem(" + fake::Id(controlId) + "," + text + ")"; });
    fake::Dialog().lists[controlId].Add(text);
}

// The item is the id itself, 205 giving "#205", so no string table is needed. The unsorted setting
// applies only if this call creates the list; one that an earlier call, even a count, brought into
// being keeps its own ordering.
void AddTextItem(Window, std::int32_t controlId, std::int32_t textId) {
    fake::Record(
        [&] { return "AddTextItem(" + fake::Id(controlId) + "," + std::to_string(textId) + ")"; });
    // Such a list does not sort: made so by its first item.
    fake::Dialog()
        .lists.try_emplace(controlId, false)
        .first->second.Add(("#" + std::to_string(textId)).c_str());
}

bool ChooseColour(Window, std::int32_t* colour) {
    // Logged before the colour can be overwritten, so the entry shows the one the chooser opened
    // on.
    fake::Record([&] { return "ChooseColour(" + std::to_string(*colour) + ")"; });
    fake::DialogState& dialog = fake::Dialog();
    dialog.chooserOpenedOn.push_back(*colour);
    // A cancelled chooser still counts as opened, but leaves the caller's colour alone.
    if (!dialog.chooserPicks) {
        return false;
    }
    *colour = dialog.chooserColour;
    return true;
}

void ShowFailure(Window, std::int32_t textId) {
    fake::Record([&] { return "ShowFailure(" + std::to_string(textId) + ")"; });
    fake::Dialog().failuresShown.push_back(textId);
}

std::int32_t DialogDisplayDpi(Window) {
    fake::Record("DialogDisplayDpi()");
    return fake::Dialog().displayDpi;
}

void DeleteListItem(Window, std::int32_t controlId, std::int32_t index) {
    fake::Record([&] {
        return "DeleteListItem(" + fake::Id(controlId) + "," + std::to_string(index) + ")";
    });
    fake::Dialog().lists[controlId].Delete(index);
}

void SelectListItem(Window, std::int32_t controlId, std::int32_t index) {
    fake::Record([&] {
        return "SelectListItem(" + fake::Id(controlId) + "," + std::to_string(index) + ")";
    });
    fake::DialogList& list = fake::Dialog().lists[controlId];
    list.Select(index);
    if (controlId == IDC_MESSAGE_COMBO) {
        // Read back through the list's own selection rather than the requested index, so the edit
        // field follows what was really selected; no item empties it.
        const char* item = list.Item(list.Selected());
        fake::Dialog().editText = item != nullptr ? item : "";
    }
}

std::int32_t SelectedListItem(Window, std::int32_t controlId) {
    fake::Record([&] { return "SelectedListItem(" + fake::Id(controlId) + ")"; });
    return fake::Dialog().lists[controlId].Selected();
}

std::int32_t ListItemCount(Window, std::int32_t controlId) {
    fake::Record([&] { return "ListItemCount(" + fake::Id(controlId) + ")"; });
    return fake::Dialog().lists[controlId].Count();
}

bool ReadListItem(Window, std::int32_t controlId, std::int32_t index, char* out,
                  std::int32_t capacity) {
    fake::Record(
        [&] { return "ReadListItem(" + fake::Id(controlId) + "," + std::to_string(index) + ")"; });
    return fake::Dialog().lists[controlId].Read(index, out, capacity);
}

std::int32_t FindListItemPrefix(Window, std::int32_t controlId, const char* prefix) {
    fake::Record([&] { return "FindListItemPrefix(" + fake::Id(controlId) + "," + prefix + ")"; });
    return fake::Dialog().lists[controlId].FindPrefix(prefix);
}

void ReadEditText(Window, std::int32_t controlId, char* out, std::int32_t capacity) {
    fake::Record([&] {
        return "ReadEditText(" + fake::Id(controlId) + "," + std::to_string(capacity) + ")";
    });
    const std::string& text = fake::Dialog().editText;
    // With no room even for the NUL, out is left untouched.
    if (capacity <= 0) {
        return;
    }
    // A capacity of 64 keeps at most 63 bytes, with the NUL at out[63]; shorter text is copied
    // whole.
    const std::size_t kept = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(out, text.data(), kept);
    out[kept] = '\0';
}

void FillFontList(Window dialog, std::int32_t controlId) {
    fake::Record([&] { return "FillFontList(" + fake::Id(controlId) + ")"; });
    const bool recording = fake::Recording();
    fake::SetRecording(false);  // one entry for the whole fill
    for (const std::string& face : fake::Dialog().fontFaces) {
        AddListItem(dialog, controlId, face.c_str());
    }
    // Puts back the earlier setting rather than true, so a run with recording off stays silent.
    fake::SetRecording(recording);
}

Size PreviewFrameSize(Window) {
    fake::Record("PreviewFrameSize()");
    return fake::Dialog().frameSize;
}

DrawContext AcquirePreviewFrameContext(Window) {
    fake::Record("AcquirePreviewFrameContext()");
    // Raised here and lowered on release, so a test can check that the two calls balance.
    ++fake::Dialog().framesHeld;
    return fake::kPreviewFrameContext;
}

void ReleasePreviewFrameContext(Window, DrawContext) {
    fake::Record("ReleasePreviewFrameContext()");
    --fake::Dialog().framesHeld;
}

}  // namespace platform
