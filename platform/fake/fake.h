// The in-memory backend's script-and-record interface; only tests and benchmarks include it.
// Every seam call is appended to the call log as "Name(args)", and each service answers from
// the state its own header declares.
#pragma once

#include <concepts>
#include <string>
#include <vector>

#include "platform/fake/fake_dialog.h"
#include "platform/fake/fake_frame.h"
#include "platform/fake/fake_host.h"
#include "platform/fake/fake_preview.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_sheet.h"
#include "platform/fake/fake_system.h"
#include "platform/fake/fake_text_canvas.h"

namespace fake {

// Every recorded call, in order.
std::vector<std::string>& CallLog();

// Turns the call log and the frame's records off (benchmarks, fuzzing, soaks) or on again.
void SetRecording(bool on);
bool Recording();

// Appends one entry to the call log when recording is on.
void Record(const char* entry);
void Record(const std::string& entry);

// The same with the entry made by make() only when recording is on, so that a run with
// recording off formats and allocates nothing.
template <typename MakeEntry>
requires std::invocable<MakeEntry&>
void Record(MakeEntry make) {
    if (Recording()) {
        CallLog().push_back(make());
    }
}

// The calls of the log whose text starts with prefix, in order.
std::vector<std::string> CallsStartingWith(const std::string& prefix);

// Every service back to its scripted defaults, and the log emptied.
void Reset();

// Each service's own reset; Reset() calls them all.
void ResetSystem();
void ResetHost();
void ResetFrame();
void ResetSheet();
void ResetTextCanvas();
void ResetPreview();
void ResetRegistry();
void ResetDialog();

}  // namespace fake
