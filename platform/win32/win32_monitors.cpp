// Windows backend of the saver's other monitors (platform/win32/win32_monitors.h). What 98 and
// NT 4 lack (the monitor list, job objects, desktop names) is looked up at run time, so the
// saver loads on every Windows it supports and covers the main monitor alone where it must.
#include "platform/win32/win32_monitors.h"

#include "app/saver.h"
#include "app/saver_window.h"
#include "app/startup.h"
#include "platform/win32/win32_back_buffer.h"
#include "platform/win32/win32_handles.h"

namespace {

using EnumDisplayMonitorsFn = BOOL(WINAPI*)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
using GetMonitorInfoFn = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);
using MonitorFromWindowFn = HMONITOR(WINAPI*)(HWND, DWORD);
using CreateJobObjectFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LPCSTR);
using SetInformationJobObjectFn = BOOL(WINAPI*)(HANDLE, JOBOBJECTINFOCLASS, LPVOID, DWORD);
using AssignProcessToJobObjectFn = BOOL(WINAPI*)(HANDLE, HANDLE);
using GetThreadDesktopFn = HDESK(WINAPI*)(DWORD);
using GetProcessWindowStationFn = HWINSTA(WINAPI*)();
using GetUserObjectInformationFn = BOOL(WINAPI*)(HANDLE, int, PVOID, DWORD, LPDWORD);

constexpr int kMaxOtherMonitors = 31;
constexpr DWORD kNameCapacity = 128;

struct MonitorList {
    GetMonitorInfoFn getInfo;
    RECT areas[kMaxOtherMonitors];
    int count;
};

struct MonitorRuns {
    HWND owner = nullptr;           // the saver's own window, once it covers other monitors
    HANDLE job = nullptr;           // the saver's own run: the job its monitors' runs are in
    HANDLE ownerProcess = nullptr;  // a monitor's run: the process it ends with
};

MonitorRuns runs;

// An entry of a system library that every process has loaded already; null when the system
// lacks it. The library stays loaded: the process uses it anyway.
template <typename Fn>
Fn SystemEntry(const char* library, const char* name) {
    const HMODULE module = LoadLibraryA(library);
    if (module == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Fn>(reinterpret_cast<std::uintptr_t>(GetProcAddress(module, name)));
}

BOOL CALLBACK AddOtherMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto* list = reinterpret_cast<MonitorList*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (list->getInfo(monitor, &info) && (info.dwFlags & MONITORINFOF_PRIMARY) == 0 &&
        list->count < kMaxOtherMonitors) {
        list->areas[list->count++] = info.rcMonitor;
    }
    return TRUE;
}

// The areas of every monitor but the main one; none without the calls that list them.
int ListOtherMonitors(MonitorList* list) {
    const auto enumerate = SystemEntry<EnumDisplayMonitorsFn>("USER32.DLL", "EnumDisplayMonitors");
    list->getInfo = SystemEntry<GetMonitorInfoFn>("USER32.DLL", "GetMonitorInfoA");
    list->count = 0;
    if (enumerate != nullptr && list->getInfo != nullptr) {
        enumerate(nullptr, nullptr, AddOtherMonitor, reinterpret_cast<LPARAM>(list));
    }
    return list->count;
}

// A job that ends every process in it once its last handle is closed, this process's end
// included; null where the system has no job objects.
HANDLE CreateEndingJob() {
    const auto create = SystemEntry<CreateJobObjectFn>("KERNEL32.DLL", "CreateJobObjectA");
    const auto limit =
        SystemEntry<SetInformationJobObjectFn>("KERNEL32.DLL", "SetInformationJobObject");
    if (create == nullptr || limit == nullptr) {
        return nullptr;
    }
    HANDLE job = create(nullptr, nullptr);
    if (job == nullptr) {
        return nullptr;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
    info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!limit(job, JobObjectExtendedLimitInformation, &info, sizeof info)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

bool ObjectName(GetUserObjectInformationFn info, HANDLE object, char* name) {
    DWORD needed = 0;
    if (object == nullptr || !info(object, UOI_NAME, name, kNameCapacity - 1, &needed)) {
        return false;
    }
    name[kNameCapacity - 1] = 0;
    return name[0] != 0;
}

// "station\desktop" of this thread, so that the runs draw where the saver does, the secure
// screen-saver desktop included; false where the system has no such names (98).
bool CurrentDesktop(char (&desktop)[2 * kNameCapacity]) {
    const auto thread = SystemEntry<GetThreadDesktopFn>("USER32.DLL", "GetThreadDesktop");
    const auto station =
        SystemEntry<GetProcessWindowStationFn>("USER32.DLL", "GetProcessWindowStation");
    const auto info =
        SystemEntry<GetUserObjectInformationFn>("USER32.DLL", "GetUserObjectInformationA");
    char stationName[kNameCapacity] = {};
    char desktopName[kNameCapacity] = {};
    if (thread == nullptr || station == nullptr || info == nullptr ||
        !ObjectName(info, station(), stationName) ||
        !ObjectName(info, thread(GetCurrentThreadId()), desktopName)) {
        return false;
    }
    char* p = desktop;
    for (const char* s = stationName; *s != 0; ++s) {
        *p++ = *s;
    }
    *p++ = '\\';
    for (const char* s = desktopName; *s != 0; ++s) {
        *p++ = *s;
    }
    *p = 0;
    return true;
}

// Starts this program for one monitor, suspended until it is in the job.
void StartMonitorRun(const char* program, char* desktop, const MonitorRunCommand& run,
                     AssignProcessToJobObjectFn assign) {
    char commandLine[MAX_PATH + 160];
    char* p = commandLine;
    *p++ = '"';
    for (const char* s = program; *s != 0; ++s) {
        *p++ = *s;
    }
    *p++ = '"';
    *p++ = ' ';
    if (!FormatMonitorRunCommand(
            p, static_cast<std::uint32_t>(commandLine + sizeof commandLine - p), run)) {
        return;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.lpDesktop = desktop;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program, commandLine, nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &process)) {
        return;
    }
    // Outside the job (nested jobs are refused before Windows 8) the run still ends with us by
    // watching this process.
    if (runs.job != nullptr && assign != nullptr) {
        assign(runs.job, process.hProcess);
    }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// The whole area of the monitor the window is on; the main monitor where the system cannot tell.
RECT MonitorOf(HWND window) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const auto from = SystemEntry<MonitorFromWindowFn>("USER32.DLL", "MonitorFromWindow");
    const auto info = SystemEntry<GetMonitorInfoFn>("USER32.DLL", "GetMonitorInfoA");
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (from != nullptr && info != nullptr &&
        info(from(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        area = monitor.rcMonitor;
    }
    return area;
}

// Puts the window over area and gives the core its client size at dpi (0: the window's own);
// a grid made anew is shown on black, as a fresh window is.
void CoverArea(HWND window, const RECT& area, std::int32_t dpi) {
    SetWindowPos(window, nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(window, &client);
    if (RescaleSaverWindow(win32::FromWindow(window), dpi, client.right, client.bottom)) {
        win32::ClearBackBuffer();
        InvalidateRect(window, nullptr, TRUE);
    }
}

}  // namespace

namespace win32 {

void FollowDpiChange(HWND window, std::int32_t dpi) { CoverArea(window, MonitorOf(window), dpi); }

void FollowDisplayChange(HWND window) {
    if (!platform::IsNone(saverOwner)) {
        DestroyWindow(window);  // the owner starts a run for each monitor there is now
        return;
    }
    CoverArea(window, RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, 0);
    if (runs.owner != nullptr) {
        EndMonitorRuns();
        StartMonitorRuns(window);
    }
}

void StartMonitorRuns(HWND owner) {
    runs.owner = owner;  // from now on, monitors added later get runs too
    MonitorList others;
    if (ListOtherMonitors(&others) == 0) {
        return;
    }
    char program[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return;  // a cut path would start another program
    }
    program[length] = 0;
    // What each run waits on: this process, by a handle it inherits.
    HANDLE self = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                         SYNCHRONIZE, TRUE, 0)) {
        return;
    }
    runs.job = CreateEndingJob();
    const auto assign =
        SystemEntry<AssignProcessToJobObjectFn>("KERNEL32.DLL", "AssignProcessToJobObject");
    char desktop[2 * kNameCapacity];
    const bool named = CurrentDesktop(desktop);
    MonitorRunCommand run;
    run.ownerWindow = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(owner));
    run.ownerProcess = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(self));
    for (int i = 0; i < others.count; ++i) {
        const RECT& r = others.areas[i];
        run.area = {r.left, r.top, r.right, r.bottom};
        StartMonitorRun(program, named ? desktop : nullptr, run, assign);
    }
    CloseHandle(self);
}

void EndMonitorRuns() {
    if (runs.job != nullptr) {
        CloseHandle(runs.job);
        runs.job = nullptr;
    }
}

void WatchOwnerProcess(std::uint32_t handle) {
    runs.ownerProcess = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle));
}

std::int32_t RunMonitorLoop(HWND window, HWND owner) {
    bool watching = true;
    MSG msg{};
    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjects(watching ? 1 : 0, &runs.ownerProcess, FALSE,
                                                     INFINITE, QS_ALLINPUT);
        // The owner's end, a handle that cannot be waited on or a window that has gone: no run
        // outlives the saver's own.
        if (watching && (woke != WAIT_OBJECT_0 + 1 || !IsWindow(owner))) {
            watching = false;
            DestroyWindow(window);
        }
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                return static_cast<std::int32_t>(msg.wParam);
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

}  // namespace win32
