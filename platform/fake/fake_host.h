// Scripted state of the fake saver host: timers, posted requests, destruction and contexts.
#pragma once

#include <cstdint>
#include <map>

#include "platform/handles.h"

namespace fake {

struct HostState {
    bool timerStarts = true;                        // StartWindowTimer succeeds
    std::map<std::uint32_t, std::uint32_t> timers;  // running timers: id -> interval
    std::int32_t closeRequests = 0;                 // PostCloseRequest calls so far
    platform::Window closeTarget{};                 // the window of the last one
    std::int32_t destroyed = 0;                     // DestroySaverWindow calls so far
    bool quitPosted = false;
    std::int32_t quitCode = 0;
    bool cursorHidden = false;
    std::int32_t displayDpi = 96;   // what DisplayDpi answers
    std::int32_t contextsHeld = 0;  // acquired and not yet released
    std::int32_t runSaverWindowResult = 0;
};

HostState& Host();

// The context a window gives while acquired; also what frames draw into.
constexpr platform::DrawContext kWindowContext = static_cast<platform::DrawContext>(0x100);
constexpr platform::DrawContext kScreenContext = static_cast<platform::DrawContext>(0x200);
constexpr platform::Window kSaverWindow = static_cast<platform::Window>(0x10);

}  // namespace fake
