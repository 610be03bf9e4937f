"""The harness's other screens, without Nopi: a scale (the prefix's
LogPixels), several monitors around the primary, a monitor unplugged, and a
window that covers a whole monitor as a fullscreen program's does."""

import nopi_e2e as e2e

PRIMARY = (0, 0, 1280, 1024)

# (name, the second monitor): it lies where Windows users put one, so to
# the left and above its coordinates are negative.
LAYOUTS = [
    ("left", (-1024, 0, 1024, 768)),
    ("right", (1280, 0, 1024, 768)),
    ("above", (128, -768, 1024, 768)),
]


def rect(m):
    x, y, w, h = m
    return [x, y, x + w, y + h]


class Scale(e2e.TestCase):
    SESSION_OPTIONS = {"screen": e2e.Screen(dpi=144)}

    def test_the_prefix_scale_is_every_monitor_dpi(self):
        self.assertEqual([m["dpi"] for m in self.s.monitors()], [144])
        # The screen keeps its pixels: a per-monitor-aware program sees them all.
        self.assertEqual(self.s.screen_size(), (1280, 1024))


class Monitors(e2e.TestCase):
    def test_layouts(self):
        for name, second in LAYOUTS:
            with self.subTest(name), e2e.NopiSession(name="monitors-" + name,
                                                     screen=e2e.Screen([PRIMARY, second])) as s:
                ms = s.monitors()
                self.assertEqual([(m["rect"], m["primary"], m["dpi"]) for m in ms],
                                 [(rect(PRIMARY), 1, 96), (rect(second), 0, 96)])
                # A window on the second monitor is where X shows it: Wine's
                # coordinates are the display's, moved by the primary's place.
                x, y = second[0] + 100, second[1] + 100
                w = s.open_window(x, y, 300, 200, "On the second monitor")
                self.assertEqual(w.rect, (x, y, x + 300, y + 200))
                width, _, rgb = s.screen_rgb()
                ox, oy = s.screen.origin
                cx, cy = w.center
                i = ((cy - oy) * width + (cx - ox)) * 3
                self.assertEqual(tuple(rgb[i:i + 3]), (255, 255, 255))
                self.assertEqual(s.pixel(cx, cy), (255, 255, 255))

    def test_a_monitor_unplugged(self):
        with e2e.NopiSession(name="unplugged", screen=e2e.Screen([PRIMARY, LAYOUTS[0][1]])) as s:
            self.assertEqual(len(s.monitors()), 2)
            s.replug([PRIMARY])
            self.assertEqual([m["rect"] for m in s.monitors()], [rect(PRIMARY)])
            self.assertEqual(s.screen_size(), (1280, 1024))

    def test_a_fullscreen_window(self):
        w = self.s.fullscreen(640, 512)
        self.assertEqual(w.rect, tuple(rect(PRIMARY)))
        self.assertEqual(w.style & (e2e.WS_CAPTION | e2e.WS_POPUP), e2e.WS_POPUP)
        self.assertEqual(self.s.foreground(), w.hwnd)
        self.s.close_window(w.hwnd)
        e2e.wait_for("the fullscreen window gone", lambda: self.s.window(w.hwnd) is None, 10)


if __name__ == "__main__":
    e2e.main()
