// A test helper on the X display, driven by one command per line on standard input ("ok" on
// standard output after each):
//   x11_probe window WIDTH HEIGHT   holds a window for glyphrain to draw into; prints its id,
//                                   then takes:
//     resize WIDTH HEIGHT           a new size
//     cover / uncover               a white window over its top-left 200 x 200, and away again
//   x11_probe grab keyboard|pointer|both
//                                   holds the grabs another client would hold (a menu, a locker);
//                                   prints "ok" once they are taken, then takes:
//     release                       lets them go
//   either, then: quit              (or the end of the input)
//   x11_probe ask SELECTION         asks the selection's owner for its targets and prints what
//                                   came within two seconds: "none" (no owner), "refused",
//                                   "answered" or "silent"
#include <X11/Xlib.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* Ask(Display* display, Window root, const char* name) {
    const Atom selection = XInternAtom(display, name, False);
    if (XGetSelectionOwner(display, selection) == None) {
        return "none";
    }
    const Window requestor = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(display, selection, XInternAtom(display, "TARGETS", False),
                      XInternAtom(display, "X11_PROBE_ANSWER", False), requestor, CurrentTime);
    XFlush(display);
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    for (int waited = 0; waited < 2000; waited += 50) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionNotify) {
                return event.xselection.property == None ? "refused" : "answered";
            }
        }
        poll(&fd, 1, 50);
    }
    return "silent";
}

bool Grab(Display* display, Window root, const char* what) {
    const bool keyboard = std::strcmp(what, "keyboard") == 0 || std::strcmp(what, "both") == 0;
    const bool pointer = std::strcmp(what, "pointer") == 0 || std::strcmp(what, "both") == 0;
    if (keyboard &&
        XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) != 0) {
        return false;
    }
    if (pointer && XGrabPointer(display, root, False, ButtonPressMask | PointerMotionMask,
                                GrabModeAsync, GrabModeAsync, None, None, CurrentTime) != 0) {
        return false;
    }
    return keyboard || pointer;
}

}  // namespace

int main(int argc, char** argv) {
    const bool windowMode = argc == 4 && std::strcmp(argv[1], "window") == 0;
    const bool grabMode = argc == 3 && std::strcmp(argv[1], "grab") == 0;
    const bool askMode = argc == 3 && std::strcmp(argv[1], "ask") == 0;
    if (!windowMode && !grabMode && !askMode) {
        std::fprintf(stderr,
                     "usage: x11_probe window WIDTH HEIGHT | grab keyboard|pointer|both |"
                     " ask SELECTION\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_probe: no display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    if (askMode) {
        std::printf("%s\n", Ask(display, root, argv[2]));
        XCloseDisplay(display);
        return 0;
    }
    Window window = 0;
    if (windowMode) {
        window = XCreateSimpleWindow(display, root, 0, 0, std::atoi(argv[2]), std::atoi(argv[3]), 0,
                                     0, BlackPixel(display, screen));
        XMapRaised(display, window);
        XSync(display, False);
        std::printf("%lu\n", window);
    } else {
        if (!Grab(display, root, argv[2])) {
            std::fprintf(stderr, "x11_probe: cannot grab the %s\n", argv[2]);
            return 1;
        }
        XSync(display, False);
        std::printf("ok\n");
    }
    std::fflush(stdout);

    Window cover = 0;
    char line[128];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        int width = 0, height = 0;
        if (window != 0 && std::sscanf(line, "resize %d %d", &width, &height) == 2) {
            XResizeWindow(display, window, width, height);
        } else if (window != 0 && std::strncmp(line, "cover", 5) == 0 && cover == 0) {
            cover = XCreateSimpleWindow(display, root, 0, 0, 200, 200, 0, 0,
                                        WhitePixel(display, screen));
            XMapRaised(display, cover);
        } else if (window != 0 && std::strncmp(line, "uncover", 7) == 0 && cover != 0) {
            XDestroyWindow(display, cover);
            cover = 0;
        } else if (std::strncmp(line, "release", 7) == 0) {
            XUngrabKeyboard(display, CurrentTime);
            XUngrabPointer(display, CurrentTime);
        } else if (std::strncmp(line, "quit", 4) == 0) {
            break;
        }
        XSync(display, False);
        std::printf("ok\n");
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
