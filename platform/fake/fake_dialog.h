// Scripted state of the fake configuration dialog: its controls with their state, the commands
// posted to it, and a script of user actions that the fake's modal loop plays.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "config/list_model.h"
#include "platform/handles.h"

namespace fake {

constexpr platform::Window kDialogWindow = static_cast<platform::Window>(0x20);
constexpr platform::DrawContext kPreviewFrameContext = static_cast<platform::DrawContext>(0x400);

struct Trackbar {
    std::int32_t minimum = 0;
    std::int32_t maximum = 100;
    std::int32_t ticks = 1;  // the step between tick marks
    std::int32_t position = 0;
};

// A list with its selection, as a combo box keeps it: sorted, except the lists of the program's
// texts (AddTextItem), whose items read "#" and the text's id.
using DialogList = ListModel;

struct DialogState {
    // Faces FillFontList reports, in the order the system would enumerate them.
    std::vector<std::string> fontFaces = {"Times New Roman", "Arial", "MS Sans Serif",
                                          "Courier New", "Arial"};
    platform::Size frameSize{135, 87};  // the preview frame's client area

    // One user action per step, each run once the dialog's queue is idle. A script that leaves
    // the dialog open has it closed by its close box after the last step.
    std::vector<std::function<void()>> script;

    // The controls; a control not named here has not been touched.
    std::map<std::int32_t, Trackbar> trackbars;
    std::map<std::int32_t, std::uint32_t> checks;
    std::map<std::int32_t, bool> enabled;
    std::map<std::int32_t, DialogList> lists;
    std::string editText;  // the message list's edit field

    std::int32_t displayDpi = 96;  // what DialogDisplayDpi answers
    // The colour chooser: the colour the user picks in it, or none when they cancel it.
    bool chooserPicks = false;
    std::int32_t chooserColour = 0;
    std::vector<std::int32_t> chooserOpenedOn;  // the colour each opening started from
    std::vector<std::int32_t> failuresShown;    // the text of each failure message, in order

    std::deque<std::int32_t> posted;  // commands queued to the dialog, by control id
    bool shown = false;               // between ShowConfigDialog's start and its return
    bool ended = false;
    std::uint32_t owner = 0;
    std::int32_t framesHeld = 0;  // preview frame contexts not yet released
};

DialogState& Dialog();

// ---- what the user does, for scripts; each reaches the core's handlers as the system would ----

// Clicks a button; a check box toggles first.
void ClickButton(std::int32_t controlId);

// Replaces the edit field's text as typing would, with its edit-change notification.
void TypeText(const std::string& text);

// Picks item index of a list, with its selection-change notification.
void PickListItem(std::int32_t controlId, std::int32_t index);

// Moves a trackbar's thumb to position, with its scroll notification.
void DragTrackbar(std::int32_t controlId, std::int32_t position);

// The frame's repaint: the core paints the picture into the frame's context.
void RepaintPreviewFrame();

// The close box.
void PressCloseBox();

}  // namespace fake
