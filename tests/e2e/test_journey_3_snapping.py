"""Journey 3, snapping: the user turns on "Snap Nopi to active Window" in
Options and saves; she then sits on the top edge of the window in front
and follows it when it is dragged; her own tray menu (which brings her
hidden About window to the front) sends her home, and a click on the window
seats her again; a maximised window sends her home, and restored it seats
her again; and while she sits, a press on her neither moves her nor writes
the settings.

NOPI_UPDATE_SCREENS=1 also copies the journey's frames to docs/journeys/.
"""

import os

import nopi_e2e as e2e
import journey as j

# Her anchor point sits this far right of the window's left edge (that
# is, 5 px left of it) and this far below its top edge.
SEAT = (-5, 6)

# The other program's window: where it opens (left, top, width, height) and
# where the user drags it by its caption.
PLACE = (700, 300, 420, 260)
MOVED = (840, 240)


class Snapping(e2e.TestCase):
    def seat_of(self, look, w):
        """Her window's left and top when she sits on w."""
        return look.place_at((w.left + SEAT[0], w.top + SEAT[1]))

    def test_she_sits_on_the_window_in_front(self):
        look = j.Look(0)
        shots = j.Sequence(self.s, "journey3")
        nopi = self.s.launch()
        her = self.s.wait_mascot()

        with self.subTest("snapping on, through Options"):
            dialog, controls = j.open_options(self.s, place=(60, 60))
            self.assertEqual(controls[j.SNAP_CHECK].text, "Snap Nopi to active Window")
            j.set_check(self.s, dialog, j.SNAP_CHECK, 1)
            dialog = self.s.window(dialog.hwnd)
            shots.shot("1-options", j.union(dialog.rect, her.rect))
            j.press_and_wait_closed(self.s, dialog, j.SAVE)
            ini = j.wait_until("Nopi.ini", self.s.ini, 15)
            self.assertEqual(ini["Snap"], "1")
            # A first start opens her centred with an anchor from the
            # screen's size; saving while she is not at home keeps it.
            anchor = look.first_anchor(self.s)
            self.assertEqual((int(ini["WinX"]), int(ini["WinY"])), anchor)
            home = look.place_at(anchor)

        with self.subTest("she sits on a window that comes to the front"):
            # Away from her home, which she would otherwise show behind it:
            # without a window manager Wine keeps another program's window
            # that comes to the front above her in X, topmost or not.
            w = j.open_other_window(self.s, *PLACE, "Notes")
            self.assertEqual(self.s.foreground(), w.hwnd)
            seat = self.seat_of(look, w)
            self.assertEqual(seat, (693, 218))
            her = j.wait_mascot_at(self.s, *seat)
            shots.shot("2-seated", j.union(w.rect, her.rect))

        with self.subTest("she follows it when it is dragged"):
            grip = j.caption_point(w, 120)
            self.s.drag(grip[0], grip[1], grip[0] + MOVED[0] - PLACE[0], grip[1] + MOVED[1] - PLACE[1], steps=10, step_ms=30)
            w = j.wait_until("the window moved", lambda: (
                lambda v: v if (v.left, v.top) == MOVED else None)(self.s.window(w.hwnd)), 20)
            her = j.wait_mascot_at(self.s, *self.seat_of(look, w))
            shots.shot("3-follows", j.union(w.rect, her.rect))

        with self.subTest("Wine's desktop window in front, its word for none, leaves her seated"):
            # As Wine makes it when the window she sits on loses the X focus
            # to another program's window; Windows would report no window.
            seated = (her.left, her.top)
            self.assertEqual(self.s.bring_to_front("desktop"), self.s.probe.call("window", "desktop")["window"]["hwnd"])
            e2e.time.sleep(0.5)
            still = j.mascot(self.s)
            self.assertEqual((still.left, still.top), seated)
            self.s.focus(w)

        with self.subTest("her tray menu sends her home, the window seats her again"):
            seated = (her.left, her.top)
            self.s.open_tray_menu()
            # The menu's owner, her hidden About window, is in front now: a
            # window she never sits on.
            at_home = j.wait_mascot_at(self.s, *home)
            menu = self.s.menus()[0][0]["rect"]
            tray = self.s.find_window(cls=e2e.TRAY_CLASS)
            shots.shot("4-tray-menu", j.union(tray.rect, menu, w.rect, at_home.rect, margin=8))
            self.s.keys("escape")
            j.wait_until("the menu to close", lambda: not self.s.menus(), 15)
            # A few passes with her About window still in front.
            e2e.time.sleep(0.5)
            still = j.mascot(self.s)
            self.assertEqual((still.left, still.top), home)
            self.s.click(w.left + 60, w.bottom - 40)
            j.wait_until("the window in front again", lambda: self.s.foreground() == w.hwnd, 15)
            her = j.wait_mascot_at(self.s, *seated)

        with self.subTest("a maximised window sends her home, restored it seats her again"):
            self.s.double_click(*j.caption_point(w, 120))
            # Zoomed, and as large as the screen: under a window manager
            # Wine marks it maximised before the manager's new size comes,
            # and a double click on the caption of before would land in it.
            width = self.s.screen_size()[0]
            big = j.wait_until("the window maximised", lambda: (
                lambda v: v if v.zoomed and v.left <= 0 and v.right >= width else None)(
                    self.s.window(w.hwnd)), 20)
            j.wait_mascot_at(self.s, *home)
            self.s.double_click(*j.caption_point(big, 120))
            try:
                w = j.wait_until("the window restored", lambda: (
                    lambda v: v if not v.zoomed and (v.left, v.top) == MOVED else None)(
                        self.s.window(w.hwnd)), 20)
            except AssertionError as e:
                raise AssertionError("%s: %r, double-clicked at %s%s" % (
                    e, self.s.window(w.hwnd), j.caption_point(big, 120),
                    "; the display's windows are in %s" % self.s.x_tree() if self.s.wm else ""))
            her = j.wait_mascot_at(self.s, *self.seat_of(look, w))
            shots.shot("5-seated-again", j.union(w.rect, her.rect))

        with self.subTest("while she sits, a press on her neither moves her nor writes"):
            before = (self.s.ini_bytes(), os.stat(self.s.ini_path).st_mtime_ns)
            grip = (her.left + 40, her.top + 50)
            self.s.drag(grip[0], grip[1], grip[0] - 150, grip[1] + 120, steps=10, step_ms=30)
            self.s.click(*grip)
            # Long enough for a drag and save that should not come.
            e2e.time.sleep(1.0)
            still = j.mascot(self.s)
            self.assertEqual((still.left, still.top), (her.left, her.top))
            self.assertEqual((self.s.ini_bytes(), os.stat(self.s.ini_path).st_mtime_ns), before)

        shots.publish()
        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)


if __name__ == "__main__":
    e2e.main()
