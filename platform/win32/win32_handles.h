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

inline HWND ToWindow(platform::Window w) { return To<HWND>(w); }
inline HDC ToContext(platform::DrawContext dc) { return To<HDC>(dc); }
inline platform::Window FromWindow(HWND w) { return From<platform::Window>(w); }
inline platform::DrawContext FromContext(HDC dc) { return From<platform::DrawContext>(dc); }

}  // namespace win32
