/* Watches the X server for a program's first frame. It starts the command
   itself, so that the clock starts with the process, and then polls the
   top-level windows every half millisecond: the first frame is on screen
   when a viewable top-level window of the expected size holds a pixel that
   is not fully transparent black. The program under test can't fake this;
   it is the X server's own picture of the window. Prints
   "first_frame_ms <ms> pid <pid>" and leaves the program running.
   Usage: bench_frameprobe [-s WxH] [-t seconds] [-v] -- command args... */
#include <X11/Xlib.h>
#include <fcntl.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int IgnoreErrors(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

/* Counts the pixels that show anything: some colour or some alpha. */
static long ShownPixels(Display* d, Window w, int width, int height, int depth) {
    XImage* img = XGetImage(d, w, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    if (img == 0)
        return -1;
    unsigned long mask = depth >= 32 ? 0xFFFFFFFFul : 0x00FFFFFFul;
    long shown = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (XGetPixel(img, x, y) & mask)
                shown++;
    XDestroyImage(img);
    return shown;
}

int main(int argc, char** argv) {
    int want_w = 0, want_h = 0, verbose = 0;
    double timeout_ms = 30000;
    int i = 1;
    for (; i < argc; i++) {
        if (strcmp(argv[i], "-s") == 0 && i + 1 < argc)
            sscanf(argv[++i], "%dx%d", &want_w, &want_h);
        else if (strcmp(argv[i], "-t") == 0 && i + 1 < argc)
            timeout_ms = atof(argv[++i]) * 1000.0;
        else if (strcmp(argv[i], "-v") == 0)
            verbose = 1;
        else if (strcmp(argv[i], "--") == 0) {
            i++;
            break;
        }
    }
    if (i >= argc) {
        fprintf(stderr, "usage: %s [-s WxH] [-t seconds] [-v] -- command args...\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(0);
    if (d == 0) {
        fprintf(stderr, "frameprobe: cannot open display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    Window root = DefaultRootWindow(d);

    /* Windows already up belong to someone else. */
    Window before[256];
    unsigned int n_before = 0;
    {
        Window r, p, *kids = 0;
        unsigned int n = 0;
        if (XQueryTree(d, root, &r, &p, &kids, &n)) {
            for (unsigned int k = 0; k < n && n_before < 256; k++) {
                XWindowAttributes a;
                if (XGetWindowAttributes(d, kids[k], &a) && a.map_state == IsViewable)
                    before[n_before++] = kids[k];
            }
            if (kids)
                XFree(kids);
        }
    }

    fflush(stdout);
    double t0 = Now();
    pid_t pid = fork();
    if (pid == 0) {
        /* The program's output must not hold the caller's pipe open. */
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
            close(null);
        }
        execvp(argv[i], argv + i);
        _exit(127);
    }
    if (pid < 0)
        return 2;

    long last_report = -2;
    while (Now() - t0 < timeout_ms) {
        Window r, p, *kids = 0;
        unsigned int n = 0;
        if (XQueryTree(d, root, &r, &p, &kids, &n)) {
            for (unsigned int k = 0; k < n; k++) {
                int old = 0;
                for (unsigned int b = 0; b < n_before; b++)
                    old |= before[b] == kids[k];
                if (old)
                    continue;
                XWindowAttributes a;
                if (!XGetWindowAttributes(d, kids[k], &a) || a.map_state != IsViewable)
                    continue;
                if (want_w > 0 && (a.width != want_w || a.height != want_h))
                    continue;
                long shown = ShownPixels(d, kids[k], a.width, a.height, a.depth);
                if (verbose && shown != last_report) {
                    fprintf(stderr, "%.3f ms: window 0x%lx %dx%d depth %d shows %ld pixels\n",
                            Now() - t0, kids[k], a.width, a.height, a.depth, shown);
                    last_report = shown;
                }
                if (shown > 0) {
                    printf("first_frame_ms %.3f pid %d start_ms %.3f\n", Now() - t0, (int)pid, t0);
                    fflush(stdout);
                    XFree(kids);
                    return 0;
                }
            }
            if (kids)
                XFree(kids);
        }
        usleep(500);
    }
    printf("timeout pid %d\n", (int)pid);
    return 1;
}
