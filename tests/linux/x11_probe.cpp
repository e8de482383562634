// A test helper on the X display: holds a window for glyphrain to draw into and changes it on
// command (one command per line on standard input, "ok" on standard output after each):
//   x11_probe window WIDTH HEIGHT   prints the window's id, then takes:
//     resize WIDTH HEIGHT           a new size
//     cover / uncover               a white window over its top-left 200 x 200, and away again
//     quit                          (or the end of the input)
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], "window") != 0) {
        std::fprintf(stderr, "usage: x11_probe window WIDTH HEIGHT\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_probe: no display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const Window window =
        XCreateSimpleWindow(display, root, 0, 0, std::atoi(argv[2]), std::atoi(argv[3]), 0, 0,
                            BlackPixel(display, screen));
    XMapRaised(display, window);
    XSync(display, False);
    std::printf("%lu\n", window);
    std::fflush(stdout);

    Window cover = 0;
    char line[128];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        int width = 0, height = 0;
        if (std::sscanf(line, "resize %d %d", &width, &height) == 2) {
            XResizeWindow(display, window, width, height);
        } else if (std::strncmp(line, "cover", 5) == 0 && cover == 0) {
            cover = XCreateSimpleWindow(display, root, 0, 0, 200, 200, 0, 0,
                                        WhitePixel(display, screen));
            XMapRaised(display, cover);
        } else if (std::strncmp(line, "uncover", 7) == 0 && cover != 0) {
            XDestroyWindow(display, cover);
            cover = 0;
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
