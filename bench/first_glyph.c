/* Starts a program and prints how long it took, from its exec to the first pixel that is not
 * black on the screen of $DISPLAY, in milliseconds: a glyph, for a saver whose every other
 * pixel is black. DAMAGE says where the screen changed; only those parts are read back.
 *   first_glyph TIMEOUT_SECONDS PROGRAM [ARGUMENT...]
 * The program is ended (SIGTERM) once the glyph is seen or the time is up; "timeout" is printed
 * when nothing but black came. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* True when any pixel of the rectangle of the root window is not black. */
static int lit(Display* display, Window root, const XRectangle* r) {
    XImage* image = XGetImage(display, root, r->x, r->y, r->width, r->height, AllPlanes, ZPixmap);
    if (image == NULL) {
        return 0; /* off the screen, or gone: nothing to see */
    }
    int found = 0;
    for (int y = 0; y < r->height && !found; ++y) {
        for (int x = 0; x < r->width && !found; ++x) {
            found = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
        }
    }
    XDestroyImage(image);
    return found;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: first_glyph TIMEOUT_SECONDS PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const double timeout = atof(argv[1]) * 1e3;
    Display* display = XOpenDisplay(NULL);
    int damage_event, damage_error, fixes_event, fixes_error;
    if (display == NULL || !XDamageQueryExtension(display, &damage_event, &damage_error) ||
        !XFixesQueryExtension(display, &fixes_event, &fixes_error)) {
        fprintf(stderr, "first_glyph: no display with DAMAGE and XFIXES\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    /* The root's damage covers what its children show, the saver's own window included. */
    /* A black screen to start from: what an earlier program left on the root is not its glyph. */
    XSetWindowBackground(display, root, BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, root);
    Damage damage = XDamageCreate(display, root, XDamageReportRawRectangles);
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }

    const double start = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    double seen = -1;
    struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    while (seen < 0 && now_ms() - start < timeout) {
        while (seen < 0 && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != damage_event + XDamageNotify) {
                continue;
            }
            const XDamageNotifyEvent* notify = (const XDamageNotifyEvent*)&event;
            if (lit(display, root, &notify->area)) {
                seen = now_ms() - start;
            }
        }
        if (seen < 0) {
            poll(&fd, 1, 5);
        }
    }
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    if (seen < 0) {
        printf("timeout\n");
        return 1;
    }
    printf("%.1f\n", seen);
    return 0;
}
