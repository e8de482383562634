// Configuration mode as the core sees it: the dialog's life from start to stop and what each
// command does to the controls and the settings. Each backend's dialog procedure or signal
// handlers are a thin adapter over these, and platform/config_dialog.h is all they ask of it.
#pragma once

#include <cstdint>

#include "platform/handles.h"

// The whole configuration mode: the preview surface, the modal dialog owned by hostWindow (0: the
// foreground window) until it has ended, the surface released. Returns 0.
std::int32_t RunConfigDialog(std::uint32_t hostWindow);

// ---- lifecycle ----

// Initialization: the text canvas, the whole grid, the message list with item 0 selected, the
// first preview posted, the trackbars' ranges, ticks and positions, the check boxes, the Preview
// button, the font list and FontName's face selected, then the every-monitor and time boxes
// and the glyph-size and colour lists on the stored values. The system then sets no keyboard
// focus.
void StartConfigDialog(platform::Window dialog);

// A command (notification code, control id). Returns the dialog procedure's result for it: 1 for
// Cancel, 0 for everything else. OK that cannot save the settings says so and leaves the dialog
// open.
std::int32_t ConfigDialogCommand(platform::Window dialog, std::int32_t notification,
                                 std::int32_t controlId);

// A scroll notification of the trackbar controlId.
void ConfigDialogScrolled(platform::Window dialog, std::int32_t controlId);

// A control is about to paint itself into context. For the preview frame the picture is drawn
// into context and true returned: the frame must then paint no background over it. False, with
// nothing drawn, for any other control.
bool PaintConfigPreview(platform::Window dialog, std::int32_t controlId,
                        platform::DrawContext context);

// The close box: the dialog ends and nothing is saved.
void CloseConfigDialog(platform::Window dialog);

// Destruction: the text canvas released.
void StopConfigDialog(platform::Window dialog);

// The dialog's text buffers emptied, the state at start-up, for tests.
void ResetConfigMode();
