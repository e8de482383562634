// Windows backend of platform/saver_host.h: the saver window class, its procedure (a thin switch
// over the core's handlers), the message loop, and the window's timer, cursor and contexts; a
// frame's context is the window's memory bitmap (win32_back_buffer.h) where it has one.
#include <windows.h>
#include <windowsx.h>

#include <cstdint>

#include "app/saver.h"
#include "app/saver_window.h"
#include "app/startup.h"
#include "app/texts.h"
#include "platform/saver_host.h"
#include "platform/win32/win32_back_buffer.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_monitors.h"
#include "resources/resource.h"

namespace {

// Sent from Windows 8.1 on; the headers aimed at older systems leave it out.
constexpr UINT kDpiChanged = 0x02E0;

LRESULT CALLBACK SaverWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const platform::Window window = win32::FromWindow(hwnd);
    switch (message) {
    case WM_CREATE:
        StartSaverWindow(window);
        return 0;
    case WM_SIZE:
        win32::ResizeBackBuffer(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ResizeSaverWindow(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_TIMER:  // any id draws a frame
        TickSaverWindow(window);
        return 0;
    case WM_DESTROY:
        win32::ReleaseBackBuffer();
        StopSaverWindow(window);
        return 0;
    case WM_CLOSE:  // never the default, which would destroy the window unverified
        SaverCloseRequested(window);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        SaverKeyPressed(window);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        SaverButtonPressed(window);
        break;
    case WM_MOUSEMOVE:
        SaverCursorMoved(window);
        break;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
        SaverActivationChanged(window, static_cast<std::uint32_t>(wParam));
        break;
    case kDpiChanged:  // its monitor's scale changed: the suggested place is not taken
        win32::FollowDpiChange(hwnd, HIWORD(wParam));
        return 0;
    case WM_DISPLAYCHANGE:
        win32::FollowDisplayChange(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool RegisterSaverClass(HINSTANCE instance) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = 0;
    wc.lpfnWndProc = SaverWindow;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(instance, MAKEINTRESOURCEA(IDC_INVISIBLE));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kSaverWindowName;
    return RegisterClassExA(&wc) != 0;
}

// A monitor's run: a saver window over its monitor, shown without taking the activation from the
// main saver window, which keeps the keyboard.
HWND CreateMonitorWindow(HINSTANCE instance, const platform::Rect& area) {
    HWND hwnd = CreateWindowExA(WS_EX_TOPMOST, kSaverWindowName, kSaverWindowName, WS_POPUP,
                                area.left, area.top, area.right - area.left, area.bottom - area.top,
                                nullptr, nullptr, instance, nullptr);
    if (hwnd != nullptr) {
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        UpdateWindow(hwnd);
        SaverWindowShown(win32::FromWindow(hwnd));
    }
    return hwnd;
}

}  // namespace

namespace platform {

// Windows hosts no saver in another window: the target is the saver's own window or a monitor's.
std::int32_t RunSaverWindow(const SaverTarget& target) {
    const auto instance = win32::To<HINSTANCE>(instanceHandle);
    // Without a class or a window no quit message would ever come: end saver mode at once.
    if (!RegisterSaverClass(instance)) {
        return 0;
    }
    if (IsMonitorRun(target)) {
        HWND hwnd = CreateMonitorWindow(instance, target.monitorArea);
        return hwnd == nullptr ? 0
                               : win32::RunMonitorLoop(hwnd, win32::ToWindow(target.ownerWindow));
    }
    HWND hwnd = CreateWindowExA(WS_EX_TOPMOST, kSaverWindowName, kSaverWindowName,
                                WS_POPUP | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) {
        return 0;
    }
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);  // the size handler runs with the screen's size
    UpdateWindow(hwnd);
    SaverWindowShown(win32::FromWindow(hwnd));
    if (CoversOtherMonitors(target)) {
        win32::StartMonitorRuns(hwnd);
    }
    MSG msg{};
    // GetMessageA gives -1 on failure; only a positive result is a message to dispatch.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    win32::EndMonitorRuns();
    return static_cast<std::int32_t>(msg.wParam);
}

bool StartWindowTimer(Window window, std::uint32_t id, std::uint32_t intervalMs) {
    return SetTimer(win32::ToWindow(window), id, intervalMs, nullptr) != 0;
}

void StopWindowTimer(Window window, std::uint32_t id) { KillTimer(win32::ToWindow(window), id); }

void PostCloseRequest(Window window) { PostMessageA(win32::ToWindow(window), WM_CLOSE, 0, 0); }

void DestroySaverWindow(Window window) { DestroyWindow(win32::ToWindow(window)); }

void PostQuit(std::int32_t code) { PostQuitMessage(code); }

void HideCursor() { SetCursor(nullptr); }

std::int32_t DisplayDpi(Window window) {
    // The window's own dots per inch where the system keeps them per monitor (user32's
    // GetDpiForWindow from Windows 10, else shcore's GetDpiForMonitor from 8.1), looked up at
    // run time as older systems lack them; else the screen's logical pixels per inch.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    using MonitorFromWindowFn = HMONITOR(WINAPI*)(HWND, DWORD);
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    const HWND hwnd = win32::ToWindow(window);
    const HMODULE user = LoadLibraryA("USER32.DLL");  // loaded already: it stays
    const auto forWindow = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<std::uintptr_t>(
        user != nullptr ? GetProcAddress(user, "GetDpiForWindow") : nullptr));
    if (forWindow != nullptr) {
        const UINT dpi = forWindow(hwnd);
        if (dpi != 0) {
            return static_cast<std::int32_t>(dpi);
        }
    }
    const auto fromWindow = reinterpret_cast<MonitorFromWindowFn>(reinterpret_cast<std::uintptr_t>(
        user != nullptr ? GetProcAddress(user, "MonitorFromWindow") : nullptr));
    const HMODULE shcore = fromWindow != nullptr ? LoadLibraryA("SHCORE.DLL") : nullptr;
    if (shcore != nullptr) {
        const auto forMonitor = reinterpret_cast<GetDpiForMonitorFn>(
            reinterpret_cast<std::uintptr_t>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT x = 0, y = 0;
        const HRESULT result = forMonitor != nullptr
                                   ? forMonitor(fromWindow(hwnd, MONITOR_DEFAULTTONEAREST),
                                                0 /* effective dots per inch */, &x, &y)
                                   : E_FAIL;
        FreeLibrary(shcore);
        if (SUCCEEDED(result) && y != 0) {
            return static_cast<std::int32_t>(y);
        }
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : 96;
}

DrawContext AcquireWindowContext(Window window) {
    const HWND hwnd = win32::ToWindow(window);
    if (const HDC bitmap = win32::BackBufferContext(hwnd)) {
        return win32::FromContext(bitmap);
    }
    return win32::FromContext(GetDC(hwnd));
}

void ReleaseWindowContext(Window window, DrawContext context) {
    if (win32::PresentBackBuffer(win32::ToContext(context))) {
        return;
    }
    ReleaseDC(win32::ToWindow(window), win32::ToContext(context));
}

}  // namespace platform
