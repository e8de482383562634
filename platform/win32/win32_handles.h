// Conversions between the seam's opaque handles and Win32 handles; backend files only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/handles.h"

namespace win32 {

template <typename Win32Handle, typename Opaque>
inline Win32Handle To(Opaque handle) {
    return reinterpret_cast<Win32Handle>(static_cast<std::uintptr_t>(handle));
}

template <typename Opaque, typename Win32Handle>
inline Opaque From(Win32Handle handle) {
    return static_cast<Opaque>(reinterpret_cast<std::uintptr_t>(handle));
}

// A window named on the command line (/p N, /c:N) by the 32-bit number the system wrote there.
// Window handles shared between 32- and 64-bit processes carry 32 significant bits and widen by
// sign extension: 4294906420 (0xFFFF1234) names the window 0xFFFFFFFFFFFF1234.
inline HWND FromCommandLineWindow(std::uint32_t number) {
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(number)));
}

inline HWND ToWindow(platform::Window w) { return To<HWND>(w); }
inline HDC ToContext(platform::DrawContext dc) { return To<HDC>(dc); }
inline platform::Window FromWindow(HWND w) { return From<platform::Window>(w); }
inline platform::DrawContext FromContext(HDC dc) { return From<platform::DrawContext>(dc); }

}  // namespace win32
