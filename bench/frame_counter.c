/* Counts the frames drawn on the root window of $DISPLAY (or the window WINDOW) for SECONDS
 * seconds and prints the rate: a frame is a burst of drawing, told apart by DAMAGE's non-empty
 * reports with a short quiet gap.
 *   frame_counter SECONDS [WINDOW] */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? atof(argv[1]) : 5.0;
    Display* display = XOpenDisplay(NULL);
    int event_base, error_base;
    if (display == NULL || !XDamageQueryExtension(display, &event_base, &error_base)) {
        fprintf(stderr, "frame_counter: no display with DAMAGE\n");
        return 1;
    }
    const Window window =
        argc > 2 ? (Window)strtoul(argv[2], NULL, 0) : DefaultRootWindow(display);
    Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    XSync(display, False);
    const double start = now();
    double last = 0;
    long frames = 0;
    struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    while (now() - start < seconds) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == event_base + XDamageNotify) {
                const double t = now();
                if (t - last > 0.004) { /* a new burst: the next frame */
                    ++frames;
                }
                last = t;
            }
        }
        /* Let the burst finish before asking for the next report. */
        poll(&fd, 1, 2);
        XDamageSubtract(display, damage, None, None);
        XFlush(display);
    }
    printf("%.2f\n", frames / seconds);
    return 0;
}
