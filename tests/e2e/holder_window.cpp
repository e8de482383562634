// Holds a top-level window of the saver's class and title for a while, as a running saver
// would, so that a second start can be tried beside it. Prints "ready" once the window exists.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const DWORD lifetimeMs = argc > 1 ? static_cast<DWORD>(std::atoi(argv[1])) : 10000;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Glyphrain Viewer";
    RegisterClassExA(&wc);
    HWND window = CreateWindowExA(0, "Glyphrain Viewer", "Glyphrain Viewer", WS_POPUP, 0, 0, 10, 10,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    if (window == nullptr) {
        return 3;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < lifetimeMs) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
        Sleep(20);
    }
    DestroyWindow(window);
    return 0;
}
