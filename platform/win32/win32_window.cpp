// Windows backend of platform/saver_host.h: the saver window class, its procedure (a thin switch
// over the core's handlers), the message loop, and the window's timer, cursor and contexts. A
// frame is drawn on a memory bitmap the size of the window and copied to the window in one call:
// under Wine each drawing call on a window costs far more than on a bitmap.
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

// ---- the window's memory bitmap ----

struct BackBuffer {
    HWND window = nullptr;
    HDC context = nullptr;  // null: frames are drawn straight on the window
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    int width = 0;
    int height = 0;
    RECT changed{0, 0, 0, 0};  // what this frame drew, empty when nothing
};

BackBuffer back;

void DeleteBackBuffer() {
    if (back.context != nullptr) {
        SelectObject(back.context, back.previousBitmap);
        DeleteDC(back.context);
        DeleteObject(back.bitmap);
    }
    back = BackBuffer{};
}

void MakeBackBuffer(HWND hwnd, int width, int height) {
    if (width <= 0 || height <= 0 || (back.context != nullptr && width == back.width &&
                                      height == back.height)) {
        return;  // a window of no size shows nothing: the old bitmap stays
    }
    const HDC windowContext = GetDC(hwnd);
    const HDC context = windowContext != nullptr ? CreateCompatibleDC(windowContext) : nullptr;
    const HBITMAP bitmap =
        context != nullptr ? CreateCompatibleBitmap(windowContext, width, height) : nullptr;
    if (windowContext != nullptr) {
        ReleaseDC(hwnd, windowContext);
    }
    if (bitmap == nullptr) {
        if (context != nullptr) {
            DeleteDC(context);
        }
        DeleteBackBuffer();
        return;
    }
    const HGDIOBJ previous = SelectObject(context, bitmap);
    PatBlt(context, 0, 0, width, height, BLACKNESS);
    if (back.context != nullptr) {
        BitBlt(context, 0, 0, back.width < width ? back.width : width,
               back.height < height ? back.height : height, back.context, 0, 0, SRCCOPY);
    }
    DeleteBackBuffer();
    back = BackBuffer{hwnd, context, bitmap, previous, width, height, {0, 0, 0, 0}};
}

// The end of a frame: what it drew goes to the window in one copy, in the sheet's colours.
void PresentBackBuffer() {
    if (!IsRectEmpty(&back.changed)) {
        const HDC windowContext = GetDC(back.window);
        if (windowContext != nullptr) {
            const auto palette =
                static_cast<HPALETTE>(GetCurrentObject(back.context, OBJ_PAL));
            SelectPalette(windowContext, palette, FALSE);
            RealizePalette(windowContext);
            BitBlt(windowContext, back.changed.left, back.changed.top,
                   back.changed.right - back.changed.left, back.changed.bottom - back.changed.top,
                   back.context, back.changed.left, back.changed.top, SRCCOPY);
            ReleaseDC(back.window, windowContext);
        }
        SetRectEmpty(&back.changed);
    }
    // The sheet's palette is selected again with each frame; left selected here, it could not
    // be deleted while the bitmap lives.
    SelectPalette(back.context, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
}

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
    if (back.context != nullptr && back.window == hwnd) {
        return win32::FromContext(back.context);
    }
    return win32::FromContext(GetDC(hwnd));
}

void ReleaseWindowContext(Window window, DrawContext context) {
    if (back.context != nullptr && win32::ToContext(context) == back.context) {
        PresentBackBuffer();
        return;
    }
    ReleaseDC(win32::ToWindow(window), win32::ToContext(context));
}

}  // namespace platform

namespace win32 {

void ResizeBackBuffer(HWND window, int width, int height) { MakeBackBuffer(window, width, height); }

void ReleaseBackBuffer() { DeleteBackBuffer(); }

void NoteDrawn(HDC dc, int left, int top, int right, int bottom) {
    if (dc == nullptr || dc != back.context) {
        return;
    }
    const RECT drawn{left, top, right, bottom};
    UnionRect(&back.changed, &back.changed, &drawn);
}

}  // namespace win32
