// The X11 saver across several monitors. The core keeps one grid per process, so each monitor
// past the first is drawn by a hosted run of this program in a window made for that monitor, as
// a screen-saver host runs one hack per screen; this process draws the first monitor, owns the
// grabs and the core's input rules, and ends the runs with itself.
#include "platform/x11/x11_monitors.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "app/saver.h"
#include "platform/saver_host.h"
#include "platform/unix/front_door.h"
#include "platform/unix/linux_options.h"
#include "platform/unix/supervisor.h"
#include "platform/unix/translation.h"
#include "platform/x11/x11_shared.h"

namespace x11 {

namespace {

// One monitor past the first: its window and the run drawing in it.
struct MonitorRun {
    MonitorArea area;
    ::Window window = 0;
    int index = 0;
    unixshared::Child child;
};

enum class Role {
    WholeScreen,   // the settings dialog, or a host's window
    EveryMonitor,  // standalone saver mode
    OneMonitor,    // a hosted run for one monitor
};

struct Monitors {
    Role role = Role::WholeScreen;
    std::vector<std::string> arguments;
    std::string program;             // this executable's real path: each run is named for it
    std::vector<MonitorArea> areas;  // as last listed; [0] is the own window's
    ::Window hostWindow = 0;
    ::Window own = 0;
    Cursor cursor = 0;
    std::vector<MonitorRun> runs;  // monitors 1.. in order
    bool following = false;
    int randrEventBase = -1;
    const char* failure = nullptr;
};

Monitors monitors;

MonitorArea WholeScreen() {
    Connection& c = X();
    if (c.display == nullptr) {
        return MonitorArea{};
    }
    return MonitorArea{0, 0, DisplayWidth(c.display, c.screen), DisplayHeight(c.display, c.screen)};
}

// RandR 1.5 monitors, as the server lists them; none without RandR 1.5.
std::vector<MonitorArea> RandrMonitors(Connection& c) {
    std::vector<MonitorArea> found;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(c.display, &eventBase, &errorBase) ||
        !XRRQueryVersion(c.display, &major, &minor) || major * 100 + minor < 105) {
        return found;
    }
    int count = 0;
    XRRMonitorInfo* monitorsFound = XRRGetMonitors(c.display, c.root, True, &count);
    for (int i = 0; monitorsFound != nullptr && i < count; ++i) {
        const XRRMonitorInfo& m = monitorsFound[i];
        found.push_back({m.x, m.y, m.width, m.height});
    }
    if (monitorsFound != nullptr) {
        XRRFreeMonitors(monitorsFound);
    }
    return found;
}

// Xinerama's screens; none when it is not active.
std::vector<MonitorArea> XineramaScreens(Connection& c) {
    std::vector<MonitorArea> found;
    int eventBase = 0, errorBase = 0;
    if (!XineramaQueryExtension(c.display, &eventBase, &errorBase) ||
        !XineramaIsActive(c.display)) {
        return found;
    }
    int count = 0;
    XineramaScreenInfo* screens = XineramaQueryScreens(c.display, &count);
    for (int i = 0; screens != nullptr && i < count; ++i) {
        found.push_back({screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
    }
    if (screens != nullptr) {
        XFree(screens);
    }
    return found;
}

// Starts the hosted run of this program that draws in the run's window.
void StartDrawing(MonitorRun& run) {
    std::vector<std::string> words = monitors.arguments;
    words.push_back("-window-id");
    words.push_back(std::to_string(run.window));
    words.push_back("-monitor");
    words.push_back(std::to_string(run.index));
    std::vector<char*> argv;
    argv.push_back(monitors.program.data());
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    unixshared::StartChild(run.child, monitors.program.c_str(), argv.data(), nullptr, -1);
}

// A window on the monitor and a hosted run of this program drawing in it. The window stays,
// black, when the run cannot start, and past the monitors that are drawn: the monitor is
// covered either way.
void StartRun(MonitorRun& run, int index) {
    Connection& c = X();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = PixelOf(0, 0, 0);
    attributes.cursor = monitors.cursor;
    run.window = XCreateWindow(c.display, c.root, run.area.x, run.area.y,
                               static_cast<unsigned>(run.area.width),
                               static_cast<unsigned>(run.area.height), 0, c.depth, InputOutput,
                               c.visual, CWOverrideRedirect | CWBackPixel | CWCursor, &attributes);
    NameSaverWindow(run.window);
    XMapRaised(c.display, run.window);
    XSync(c.display, False);  // the window exists before the run looks for it
    run.index = index;
    run.child = unixshared::Child{};
    if (index <= unixshared::kMaxMonitorIndex) {
        StartDrawing(run);
    }
}

// SIGTERM to each run, then waits for all of them; destroys their windows.
void EndRuns(std::vector<MonitorRun>& runs) {
    std::vector<unixshared::Child*> children;
    for (MonitorRun& run : runs) {
        children.push_back(&run.child);
    }
    unixshared::EndChildren(children.data(), children.size());
    ::Display* display = X().display;
    for (MonitorRun& run : runs) {
        if (run.window != 0 && display != nullptr) {
            XDestroyWindow(display, run.window);
        }
        run.window = 0;
    }
}

// A run ended that nothing ended: it is started again in its window, unless it keeps ending,
// and then everything ends, saying so.
void RunEnded(MonitorRun& run) {
    run.child.pid = 0;
    if (!monitors.following || monitors.failure != nullptr) {
        return;
    }
    if (unixshared::MayRestart(run.child)) {
        StartDrawing(run);
        return;
    }
    monitors.failure = N_("the saver of a monitor keeps ending; every monitor is given back");
    platform::DestroySaverWindow(static_cast<platform::Window>(monitors.own));
}

// After a change of the monitors: the own window onto the first one, a run that still has its
// monitor and is alive kept, every other run ended and started again for what is there now.
void FollowMonitors() {
    const std::vector<MonitorArea> now = ListMonitors();
    if (now.empty()) {
        return;
    }
    Connection& c = X();
    const MonitorArea& first = now.front();
    if (monitors.areas.empty() || !(monitors.areas.front() == first)) {
        XMoveResizeWindow(c.display, monitors.own, first.x, first.y,
                          static_cast<unsigned>(first.width), static_cast<unsigned>(first.height));
    }
    monitors.areas = now;
    std::vector<MonitorRun> ended;
    for (std::size_t i = 0; i < monitors.runs.size(); ++i) {
        MonitorRun& run = monitors.runs[i];
        const bool keep = i + 1 < now.size() && run.area == now[i + 1] && run.child.pid > 0;
        if (!keep) {
            ended.push_back(run);
            run = MonitorRun{};
        }
    }
    EndRuns(ended);
    monitors.runs.resize(now.size() - 1);
    for (std::size_t i = 0; i < monitors.runs.size(); ++i) {
        MonitorRun& run = monitors.runs[i];
        if (run.window == 0) {
            run.area = now[i + 1];
            StartRun(run, static_cast<int>(i + 1));
        }
    }
    XRaiseWindow(c.display, monitors.own);
}

}  // namespace

bool operator==(const MonitorArea& a, const MonitorArea& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::vector<MonitorArea> ArrangeMonitors(const std::vector<MonitorArea>& found,
                                         const MonitorArea& screen) {
    std::vector<MonitorArea> list;
    for (const MonitorArea& m : found) {
        // In 64 bits: a server may report anything.
        const std::int64_t left = std::max<std::int64_t>(m.x, 0);
        const std::int64_t top = std::max<std::int64_t>(m.y, 0);
        const std::int64_t right =
            std::min<std::int64_t>(std::int64_t{m.x} + m.width, screen.width);
        const std::int64_t bottom =
            std::min<std::int64_t>(std::int64_t{m.y} + m.height, screen.height);
        if (right <= left || bottom <= top) {
            continue;  // off the screen, or empty
        }
        list.push_back(MonitorArea{static_cast<int>(left), static_cast<int>(top),
                                   static_cast<int>(right - left), static_cast<int>(bottom - top)});
    }
    // What overlaps is shown by one picture: the box around both, until nothing overlaps.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < list.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < list.size() && !merged; ++j) {
                MonitorArea& a = list[i];
                const MonitorArea& b = list[j];
                if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                    b.y < a.y + a.height) {
                    const int right = std::max(a.x + a.width, b.x + b.width);
                    const int bottom = std::max(a.y + a.height, b.y + b.height);
                    a.x = std::min(a.x, b.x);
                    a.y = std::min(a.y, b.y);
                    a.width = right - a.x;
                    a.height = bottom - a.y;
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
            }
        }
    }
    std::sort(list.begin(), list.end(), [](const MonitorArea& a, const MonitorArea& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    return list;
}

std::vector<MonitorArea> ListMonitors() {
    Connection& c = X();
    if (c.display == nullptr) {
        return {};
    }
    const MonitorArea screen = WholeScreen();
    std::vector<MonitorArea> list = ArrangeMonitors(RandrMonitors(c), screen);
    if (list.empty()) {
        list = ArrangeMonitors(XineramaScreens(c), screen);
    }
    if (list.empty()) {
        list = ArrangeMonitors({screen}, screen);
    }
    return list;
}

void CoverEveryMonitor(std::vector<std::string> arguments) {
    monitors.role = Role::EveryMonitor;
    monitors.arguments = std::move(arguments);
    monitors.program = unixshared::ExecutablePath();
    monitors.areas = ListMonitors();
}

void DrawAsMonitor(std::uint32_t window, std::int32_t index) {
    monitors.role = index > 0 ? Role::OneMonitor : Role::WholeScreen;
    monitors.hostWindow = window;
}

MonitorArea GridScreen() {
    switch (monitors.role) {
    case Role::EveryMonitor:
        return OwnWindowArea();
    case Role::OneMonitor: {
        XWindowAttributes attributes{};
        if (X().display != nullptr &&
            XGetWindowAttributes(X().display, monitors.hostWindow, &attributes) != 0) {
            return MonitorArea{0, 0, attributes.width, attributes.height};
        }
        return WholeScreen();
    }
    case Role::WholeScreen:
        break;
    }
    return WholeScreen();
}

MonitorArea OwnWindowArea() {
    if (monitors.role == Role::EveryMonitor && !monitors.areas.empty()) {
        return monitors.areas.front();
    }
    return WholeScreen();
}

void StartOtherMonitors(::Window own, Cursor invisible) {
    // "Main monitor only" keeps the own window on the first monitor and starts no runs.
    if (monitors.role != Role::EveryMonitor || own == 0 ||
        !CoversOtherMonitors(platform::SaverTarget{})) {
        return;
    }
    Connection& c = X();
    monitors.own = own;
    monitors.cursor = invisible;
    // A new size of the screen comes as RandR's screen change, a CRTC or output changed (a new
    // mode, a clone switched on) as its notify events, a monitor added, moved or removed as a
    // configure event of the root window.
    int errorBase = 0;
    if (XRRQueryExtension(c.display, &monitors.randrEventBase, &errorBase)) {
        XRRSelectInput(
            c.display, c.root,
            RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    }
    XWindowAttributes root{};
    XGetWindowAttributes(c.display, c.root, &root);
    XSelectInput(c.display, c.root, root.your_event_mask | StructureNotifyMask);
    monitors.following = unixshared::CatchChildEnds();
    monitors.runs.assign(monitors.areas.empty() ? 0 : monitors.areas.size() - 1, MonitorRun{});
    for (std::size_t i = 0; i < monitors.runs.size(); ++i) {
        monitors.runs[i].area = monitors.areas[i + 1];
        StartRun(monitors.runs[i], static_cast<int>(i + 1));
    }
    XRaiseWindow(c.display, own);
}

bool MonitorEvent(const XEvent& event) {
    const bool rootConfigured =
        event.type == ConfigureNotify && event.xconfigure.window == X().root;
    const bool screenChanged = monitors.randrEventBase >= 0 &&
                               (event.type == monitors.randrEventBase + RRScreenChangeNotify ||
                                event.type == monitors.randrEventBase + RRNotify);
    if (!monitors.following || (!rootConfigured && !screenChanged)) {
        return false;  // a run hosted in the root window follows the root's size itself
    }
    XRRUpdateConfiguration(const_cast<XEvent*>(&event));
    // A burst of changes (a new layout comes as several) is followed once, as it ends up.
    ::Display* display = X().display;
    XEvent later;
    while (XCheckTypedWindowEvent(display, X().root, ConfigureNotify, &later) ||
           (monitors.randrEventBase >= 0 &&
            (XCheckTypedEvent(display, monitors.randrEventBase + RRScreenChangeNotify, &later) ||
             XCheckTypedEvent(display, monitors.randrEventBase + RRNotify, &later)))) {
        XRRUpdateConfiguration(&later);
    }
    FollowMonitors();
    return true;
}

void ReapMonitorRuns() {
    unixshared::ReapChildren([](pid_t pid, int) {
        // No further once found: a run that keeps ending ends every run and empties the list.
        for (std::size_t i = 0; i < monitors.runs.size(); ++i) {
            if (monitors.runs[i].child.pid == pid) {
                RunEnded(monitors.runs[i]);
                return;
            }
        }
    });
}

const char* MonitorFailure() { return monitors.failure; }

void EndOtherMonitors() {
    if (!monitors.following) {
        return;
    }
    monitors.following = false;
    EndRuns(monitors.runs);
    monitors.runs.clear();
    Connection& c = X();
    if (c.display != nullptr) {
        XRRSelectInput(c.display, c.root, 0);
        XWindowAttributes root{};
        XGetWindowAttributes(c.display, c.root, &root);
        XSelectInput(c.display, c.root, root.your_event_mask & ~StructureNotifyMask);
    }
}

}  // namespace x11
