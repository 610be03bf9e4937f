"""The Options, Alert and About windows at 100 %, 150 % and 200 % (the
prefix's LogPixels at 96, 144 and 192): each window's inner size, each
control's place and size, the width of a label's text (its font), and the
palette, whose every pixel on the screen is one of its picture's colours
at any scale, so that the colour pointed at is the colour picked.
"""

import nopi_e2e as e2e
import journey as j

# The layout at 100 %: (x, y, w, h) in the window's inner coordinates.
OPTIONS = (200, 216)
OPTIONS_CONTROLS = {
    3: (10, 10, 100, 14), 2: (80, 7, 110, None), 7: (10, 40, 100, 14), 4: (120, 37, 70, 20),
    9: (10, 70, 100, 14), 8: (120, 67, 70, None), 11: (10, 100, 120, 14), 10: (120, 98, 70, 20),
    12: (10, 130, 180, 16), 13: (10, 160, 180, 16), 14: (10, 190, 60, 20), 15: (130, 190, 60, 20),
}
# A drop-down list's height is its closed field's, which the font decides;
# a picture takes its picture's size and its 2-pixel border.
SWATCH = (80, 37, 30, 16)
ALERT = (200, 66)
ALERT_CONTROLS = {16: (10, 10, 180, 20), 17: (10, 40, 60, 20), 18: (130, 40, 60, 20)}
ABOUT = (265, 102)
PALETTE = 104
# "Cloth Color:" in the dialogs' face at 11 pixels is this wide in ink.
LABEL_INK = 54


def inner_origin(w):
    """The top-left of a captioned window's inner area on the screen."""
    border = (w.width - w.client[0]) // 2
    return (w.left + border, w.bottom - border - w.client[1])


class Dialogs:
    DPI = 96

    def check_controls(self, dialog, table, dpi=None):
        dpi = dpi or self.DPI
        ox, oy = inner_origin(dialog)
        cs = j.controls(self.s, dialog)
        for number, (x, y, w, h) in table.items():
            c = cs[number]
            got = (c.left - ox, c.top - oy, c.width, c.height)
            want = tuple(e2e.scaled(v, dpi) if v is not None else got[3] for v in (x, y, w, h))
            for a, b, what in zip(got, want, "xywh"):
                self.assertLessEqual(abs(a - b), 1, "control %d %s: %r, want %r" % (number, what, got, want))
        return cs

    def test_dialogs_at_the_scale(self):
        dpi = self.DPI
        nopi = self.s.launch()
        self.s.wait_mascot()
        self.assertEqual([m["dpi"] for m in self.s.monitors()], [dpi])

        with self.subTest("Options"):
            dialog, _ = j.open_options(self.s, place=None)
            self.assertEqual(dialog.client, tuple(e2e.scaled(v, dpi) for v in OPTIONS))
            cs = self.check_controls(dialog, OPTIONS_CONTROLS)
            swatch = cs[5]
            self.assertEqual((swatch.width, swatch.height),
                             (e2e.scaled(SWATCH[2], dpi) + 4, e2e.scaled(SWATCH[3], dpi) + 4))

            label = cs[7]

            def ink():
                seen = self.s.grab(label.left, label.top, label.width, label.height)
                return [x for x in range(label.width) if any(sum(row[x]) < 300 for row in seen)]
            columns = e2e.wait_for("the label drawn", ink, 15, interval=0.1)
            width = columns[-1] - columns[0] + 1
            self.assertLessEqual(abs(width - LABEL_INK * dpi / 96.0), LABEL_INK * dpi / 96.0 * 0.1,
                                 "the label's text is %d px wide at %d dpi" % (width, dpi))

            self.s.click(*cs[j.PICK_COLOR].center)
            pal = e2e.wait_for("the palette", lambda: self.s.find_window(
                cls=e2e.MASCOT_CLASS, visible=True, where=lambda w: w.owner == dialog.hwnd), 15)
            side = e2e.scaled(PALETTE, dpi)
            self.assertEqual(pal.client, (side, side))
            self.assertEqual((pal.left, pal.top),
                             (dialog.left + e2e.scaled(200, dpi), dialog.top + e2e.scaled(40, dpi)))
            colours = {p for row in j.PALETTE for p in row}

            def exact():
                seen = self.s.grab(pal.left, pal.top, side, side)
                return all(p in colours for row in seen for p in row)
            e2e.wait_for("every pixel of the palette one of its colours", exact, 15, interval=0.2)
            self.s.click(*cs[j.PICK_COLOR].center)
            j.press_and_wait_closed(self.s, dialog, j.CANCEL)

        with self.subTest("Alert"):
            dialog, _ = j.open_alert(self.s)
            self.assertEqual(dialog.client, tuple(e2e.scaled(v, dpi) for v in ALERT))
            self.check_controls(dialog, ALERT_CONTROLS)
            self.s.close_window(dialog.hwnd)
            e2e.wait_for("the Alert dialog closed", lambda: self.s.window(dialog.hwnd) is None, 10)

        with self.subTest("About"):
            self.s.open_tray_menu()
            self.s.choose("About")
            about = self.s.wait_window(title="About Nopi", visible=True)
            self.assertEqual(about.client, tuple(e2e.scaled(v, dpi) for v in ABOUT))
            text = [c for c in self.s.controls(about.hwnd) if c.cls == "Static" and c.text][0]
            ox, oy = inner_origin(about)
            self.assertEqual((text.left - ox, text.top - oy, text.width, text.height),
                             tuple(e2e.scaled(v, dpi) for v in (7, 85, 252, 14)))

        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)


class At100(Dialogs, e2e.TestCase):
    DPI = 96

    def test_a_dialog_follows_a_display_of_another_scale(self):
        """What the system tells a window moved to a display of another
        scale (which Wine, with one scale for all, never does): the dialog
        is laid out again at that scale where it stands."""
        nopi = self.s.launch()
        self.s.wait_mascot()
        dialog, _ = j.open_options(self.s, place=None)
        self.s.probe.call("send", dialog.hwnd, 0x02E0, 144 << 16 | 144, 0)   # WM_DPICHANGED
        moved = e2e.wait_for("the dialog at 150 %", lambda: (
            lambda w: w if w.client == (300, 324) else None)(self.s.window(dialog.hwnd)), 10)
        self.assertEqual((moved.left, moved.top), (dialog.left, dialog.top))
        self.check_controls(moved, OPTIONS_CONTROLS, 144)
        j.press_and_wait_closed(self.s, moved, j.CANCEL)
        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)


class At150(Dialogs, e2e.TestCase):
    DPI = 144
    SESSION_OPTIONS = {"screen": e2e.Screen(dpi=144)}


class At200(Dialogs, e2e.TestCase):
    DPI = 192
    # 1280 x 1024 can't have 200 %: it would leave less than 800 x 600.
    SESSION_OPTIONS = {"screen": e2e.Screen([(0, 0, 1920, 1200)], dpi=192)}


if __name__ == "__main__":
    e2e.main()
