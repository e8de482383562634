// One frame of the real X11 backend at a time on $DISPLAY's root window: the X requests each
// frame sends, the time it takes on the client, and what it allocates (nothing, once running).
//   linux_frame_bench [FRAMES] [MESSAGE]
#include <X11/Xlib.h>
#include <malloc.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/saver_window.h"
#include "app/startup.h"
#include "config/settings.h"
#include "message/text_canvas.h"
#include "platform/saver_host.h"
#include "platform/x11/x11_shared.h"
#include "platform/x11/x11_window.h"

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);

namespace {
long allocations = 0;

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}
}  // namespace

// Every allocation of the process, Xlib's and Cairo's included, passes here.
extern "C" void* malloc(std::size_t size) {
    ++allocations;
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    ++allocations;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
    ++allocations;
    return __libc_realloc(p, size);
}

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 500;
    if (!x11::OpenDisplay(nullptr)) {
        std::fprintf(stderr, "linux_frame_bench: no display\n");
        return 1;
    }
    ::Display* display = x11::X().display;
    FixCellGrid();
    if (argc > 2) {
        std::snprintf(messageList.texts[0], sizeof messageList.texts[0], "%s", argv[2]);
        messageList.count = 1;
        settings.MessageSpeed = 500;  // the shortest period: a message on screen most of the time
        settings.FontSize = 30;
    }
    const auto root = static_cast<std::uint32_t>(x11::X().root);
    if (!x11::AttachSaverWindow(root)) {
        return 1;
    }
    const auto window = static_cast<platform::Window>(root);
    CreateTextCanvas();
    StartSaverWindow(window);
    ResizeSaverWindow(DisplayWidth(display, x11::X().screen),
                      DisplayHeight(display, x11::X().screen));
    // Steady state first: every column has started (each waits up to its column count in
    // frames) and reached the bottom, and the first message is rasterized.
    for (int i = 0; i < 300; ++i) {
        TickSaverWindow(window);
        XSync(display, False);
    }
    const unsigned long requestsBefore = XNextRequest(display);
    double clientTime = 0;
    int allocatingFrames = 0;
    long frameAllocations = 0;
    for (int i = 0; i < frames; ++i) {
        const long before = allocations;
        const double t = Now();
        TickSaverWindow(window);
        clientTime += Now() - t;
        frameAllocations += allocations - before;
        allocatingFrames += allocations != before ? 1 : 0;
        XSync(display, False);  // the bench's own round trip, left out of the counts below
    }
    const double requests =
        static_cast<double>(XNextRequest(display) - requestsBefore) / frames - 1.0;
    // Only a frame that changes the message allocates: the text layout of the rasterizer.
    std::printf(
        "at steady state, after 300 frames:\n"
        "requests per frame: %.1f\nclient time per frame: %.3f ms\n"
        "frames that allocated: %d of %d (%ld allocations)\n",
        requests, clientTime / frames * 1000, allocatingFrames, frames, frameAllocations);
    platform::DestroySaverWindow(window);
    ReleaseTextCanvas();
    x11::CloseDisplay();
    return 0;
}
