// Services behind the configuration dialog's controls. The dialog's order of work and its
// decisions live in config/config_mode.h; a backend shows the dialog, passes what the user did to
// those handlers and answers these calls. Controls are named by their ids in resources/resource.h.
#pragma once

#include <cstdint>

#include "platform/handles.h"

namespace platform {

// ---- the dialog ----

// Shows the modal configuration dialog (template 101), owned by hostWindow, or by the foreground
// window when hostWindow is 0 or names no window, and returns once it has been destroyed. While it
// runs the backend calls the handlers of config/config_mode.h, StartConfigDialog first and
// StopConfigDialog last. Returns at once when the dialog cannot be shown.
void ShowConfigDialog(std::uint32_t hostWindow);

// Ends the dialog: it is destroyed once the current handler has returned.
void EndConfigDialog(Window dialog);

// Queues the Preview command to the dialog itself without waiting; it reaches the command handler
// as the Preview button's command after the current handler has returned, whether or not the
// button is enabled.
void PostPreviewCommand(Window dialog);

// Enables or disables a control (a button).
void EnableControl(Window dialog, std::int32_t controlId, bool enabled);

// ---- trackbars ----

// Sets a trackbar's range, both bounds included, without redrawing it.
void SetTrackbarRange(Window dialog, std::int32_t controlId, std::int32_t minimum,
                      std::int32_t maximum);

// Sets the step between a trackbar's tick marks. A trackbar that is never given one keeps one
// tick per position.
void SetTrackbarTicks(Window dialog, std::int32_t controlId, std::int32_t frequency);

// Moves a trackbar's thumb to position and redraws it.
void SetTrackbarPosition(Window dialog, std::int32_t controlId, std::int32_t position);

// A trackbar's current position.
std::int32_t TrackbarPosition(Window dialog, std::int32_t controlId);

// ---- check boxes ----

// Checks or clears a check box.
void SetCheckBox(Window dialog, std::int32_t controlId, bool checked);

// A check box's state: 0 when clear, non-zero when checked (or indeterminate).
std::uint32_t CheckBoxState(Window dialog, std::int32_t controlId);

// ---- lists (the message list with its edit field, the font list) ----

// Adds text to a list: a sorted one places it, any other takes it at its end; the edit field
// keeps its text.
void AddListItem(Window dialog, std::int32_t controlId, const char* text);

// Adds the program's text textId (an entry of its string table, resources/resource.h) in the
// user's language to the end of a list that does not sort; nothing when there is no such text.
void AddTextItem(Window dialog, std::int32_t controlId, std::int32_t textId);

// Deletes the item at index; nothing for an index that names no item.
void DeleteListItem(Window dialog, std::int32_t controlId, std::int32_t index);

// Selects the item at index; in a list with an edit field its text replaces the field's. -1, or
// an index that names no item, clears the selection and empties that edit field.
void SelectListItem(Window dialog, std::int32_t controlId, std::int32_t index);

// The selected item's index; -1 when none is selected.
std::int32_t SelectedListItem(Window dialog, std::int32_t controlId);

// The number of items in the list.
std::int32_t ListItemCount(Window dialog, std::int32_t controlId);

// Copies the text of the item at index with its NUL into out. False, with out unspecified, when
// there is no such item or its text does not fit capacity bytes with the NUL.
bool ReadListItem(Window dialog, std::int32_t controlId, std::int32_t index, char* out,
                  std::int32_t capacity);

// The index of the first item whose text begins with prefix, ignoring case, looking from item 1
// to the last and then at item 0; -1 when none does.
std::int32_t FindListItemPrefix(Window dialog, std::int32_t controlId, const char* prefix);

// Copies the edit field's text into out, cut to capacity - 1 bytes and always terminated.
void ReadEditText(Window dialog, std::int32_t controlId, char* out, std::int32_t capacity);

// Adds the face name of every font family of the screen in the ANSI character set to the list,
// as the system reports them (repeats included); the sorted list orders them.
void FillFontList(Window dialog, std::int32_t controlId);

// ---- the system's own dialogs ----

// The system's colour chooser, owned by the dialog, opened on *colour (a COLORREF, 0x00BBGGRR).
// True with *colour the colour chosen; false, *colour as it was, when the user cancels it or
// the system has none.
bool ChooseColour(Window dialog, std::int32_t* colour);

// Tells the user of a failure in a message owned by the dialog: the program's text textId in
// the user's language, marked as an error. Returns once the message has been dismissed; the
// dialog stays open.
void ShowFailure(Window dialog, std::int32_t textId);

// ---- the preview picture ----

// The dots per inch of the display the dialog stands on, as the saver's automatic glyph size
// reads a display's; 0 when unknown.
std::int32_t DialogDisplayDpi(Window dialog);

// The size of the preview frame's client area in pixels.
Size PreviewFrameSize(Window dialog);

// A drawing context on the preview frame, in its default colours, and its release. The picture
// copied into it (CopyPreviewSurface) shows at once; none when it cannot be had.
DrawContext AcquirePreviewFrameContext(Window dialog);
void ReleasePreviewFrameContext(Window dialog, DrawContext context);

}  // namespace platform
