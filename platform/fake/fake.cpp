// The call log shared by all fake services.
#include "platform/fake/fake.h"

namespace fake {

namespace {
// Keeps one ordered list of call texts for the whole process, filled through Record while the flag
// is on and read back whole or by prefix.
std::vector<std::string> callLog;
bool recording = true;
}  // namespace

std::vector<std::string>& CallLog() { return callLog; }

void Record(const char* entry) {
    if (recording) {
        callLog.emplace_back(entry);
    }
}

void Record(const std::string& entry) {
    if (recording) {
        callLog.push_back(entry);
    }
}

void SetRecording(bool on) { recording = on; }

bool Recording() { return recording; }

std::vector<std::string> CallsStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& call : callLog) {
        // A backward search from position 0 can match only at the start, so a prefix found later
        // in the text does not count.
        if (call.rfind(prefix, 0) == 0) {
            out.push_back(call);
        }
    }
    return out;
}

void Reset() {
    callLog.clear();
    recording = true;
    ResetSystem();
    ResetHost();
    ResetFrame();
    ResetSheet();
    ResetTextCanvas();
    ResetPreview();
    ResetRegistry();
    ResetDialog();
}

}  // namespace fake
