"""Mouse input as a real mouse makes it: XTest events into the X server of a
test's display. Standard library only (ctypes over libX11 and libXtst, which
x11-utils brings).

The probe's SendInput goes into Wine's own input queue and never reaches the
X server, which is enough while no window manager runs. A window manager
sees only the X server's pointer: it moves the windows it manages with it,
and it activates and raises windows on its clicks. Under a manager, input
must therefore come this way, as a user's hand would make it.

    pointer = XPointer(":5")
    pointer.move(100, 200)
    pointer.button(1, True)
    pointer.close()
"""

import ctypes
import ctypes.util
import time

BUTTONS = {"left": 1, "middle": 2, "right": 3}


def _library(name, soname):
    path = ctypes.util.find_library(name) or soname
    return ctypes.CDLL(path)


class XPointer:
    """The pointer of one X display, driven through XTest."""

    def __init__(self, display):
        self.x11 = _library("X11", "libX11.so.6")
        self.xtst = _library("Xtst", "libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,
                                          ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong,
                                          ctypes.c_ulong]
        self.x11.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("can't open X display %s" % display)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, int(x), int(y), 0)
        self.x11.XSync(self.dpy, 0)

    def button(self, name, down):
        """name: left, middle or right (or an X button number)."""
        number = BUTTONS.get(name, name)
        self.xtst.XTestFakeButtonEvent(self.dpy, int(number), 1 if down else 0, 0)
        self.x11.XSync(self.dpy, 0)

    def click(self, x, y, name="left", times=1, held=0.08):
        """Presses and releases, held seconds apart (10 ms between the two
        clicks of a double click). The X server itself keeps that time
        (XTest's delay), in one round trip: timed from here, a loaded
        machine could hold a button longer than asked, or part the clicks
        of a double click by more than the double-click time."""
        self.move(x, y)
        time.sleep(0.02)
        number = int(BUTTONS.get(name, name))
        for i in range(times):
            self.xtst.XTestFakeButtonEvent(self.dpy, number, 1, 0 if i == 0 else 10)
            self.xtst.XTestFakeButtonEvent(self.dpy, number, 0, int(round(held * 1000)))
        self.x11.XSync(self.dpy, 0)
        time.sleep(0.01)

    def drag(self, x1, y1, x2, y2, name="left", steps=10, step_ms=20):
        """Press at the start, hold, move in steps, release at the end, as
        the probe's drag does."""
        steps = max(1, steps)
        self.move(x1, y1)
        time.sleep(0.02)
        self.button(name, True)
        time.sleep(max(step_ms, 150) / 1000.0)
        for i in range(1, steps + 1):
            self.move(x1 + (x2 - x1) * i // steps, y1 + (y2 - y1) * i // steps)
            time.sleep(step_ms / 1000.0)
        self.button(name, False)
        time.sleep(0.02)

    def grabbed(self):
        """True when another client holds the pointer: a window manager's
        move or resize, or a menu. Found by trying to grab it, and letting
        go at once when that works; for a test that is looking into why a
        click went nowhere, not for every click."""
        root = self.x11.XDefaultRootWindow(self.dpy)
        # ButtonPressMask | ButtonReleaseMask, GrabModeAsync for both.
        status = self.x11.XGrabPointer(self.dpy, root, 0, 0x4 | 0x8, 1, 1, 0, 0, 0)
        if status == 0:
            self.x11.XUngrabPointer(self.dpy, 0)
        self.x11.XSync(self.dpy, 0)
        return status == 1   # AlreadyGrabbed

    def close(self):
        if self.dpy:
            self.x11.XCloseDisplay(self.dpy)
            self.dpy = None
