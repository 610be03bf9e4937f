/* The monitors a test's Wine sees, from the environment: a stand-in for
 * libXinerama.so.1, which Wine's X11 driver loads by that name and asks for
 * the heads of the display (with UseXRandR off in the prefix). The harness
 * puts its folder on LD_LIBRARY_PATH for the session's Wine processes only.
 *
 *   NOPI_XINERAMA_HEADS=WxH+X+Y[,WxH+X+Y...]   in the X screen's pixels
 *
 * One Xvfb screen as large as all of them then holds several monitors side
 * by side or one above another, which no X server of Debian's lays out for
 * Wine by itself (Xephyr's Xinerama puts its screens left to right only).
 * Standard C only: the X types it hands out are plain pointers and ints. */
#include <stdio.h>
#include <stdlib.h>

typedef struct {
    int screen_number;
    short x_org, y_org, width, height;
} Head;

enum { MaxHeads = 8 };

static int readHeads(Head *out) {
    const char *s = getenv("NOPI_XINERAMA_HEADS");
    int n = 0;
    while (s && *s && n < MaxHeads) {
        int w, h, x, y, used = 0;
        if (sscanf(s, "%dx%d%d%d%n", &w, &h, &x, &y, &used) != 4 || w <= 0 || h <= 0)
            break;
        out[n].screen_number = n;
        out[n].x_org = (short)x;
        out[n].y_org = (short)y;
        out[n].width = (short)w;
        out[n].height = (short)h;
        n++;
        s += used;
        if (*s == ',')
            s++;
    }
    return n;
}

int XineramaQueryExtension(void *display, int *eventBase, int *errorBase) {
    Head h[MaxHeads];
    (void)display;
    *eventBase = 0;
    *errorBase = 0;
    return readHeads(h) > 0;
}

int XineramaQueryVersion(void *display, int *major, int *minor) {
    (void)display;
    *major = 1;
    *minor = 1;
    return 1;
}

int XineramaIsActive(void *display) {
    Head h[MaxHeads];
    (void)display;
    return readHeads(h) > 0;
}

/* The caller frees the list with XFree, which is free(). */
Head *XineramaQueryScreens(void *display, int *number) {
    Head h[MaxHeads];
    (void)display;
    int n = readHeads(h);
    *number = n;
    if (n == 0)
        return 0;
    Head *list = (Head *)malloc(sizeof(Head) * (size_t)n);
    if (list == 0) {
        *number = 0;
        return 0;
    }
    for (int i = 0; i < n; i++)
        list[i] = h[i];
    return list;
}
