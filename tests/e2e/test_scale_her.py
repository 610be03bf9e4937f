"""Her at 100 %, 150 % and 200 % (the prefix's LogPixels at 96, 144 and
192): her window is 150 x 99, 225 x 149 and 300 x 198 kneeling (158 x
126, 237 x 189 and 316 x 252 sitting) and stands with its anchor point,
scaled too, on the stored anchor, which is a point on the screen at any
scale; at 200 % the screen shows her 2x pictures pixel for pixel, composed
by the same rules as at 100 %.

With NOPI_UPDATE_SCREENS=1, test_screens_for_the_docs also writes
docs/screens/: modelN-100-4x.png and modelN-200-4x.png, her on the screen
at 100 % and at 200 %, four times enlarged, and scale-100-200.png, both
models at 100 % (left) and 200 % (right) side by side at one size, each
column headed by its scale.
"""

import os
import subprocess

import nopi_e2e as e2e
import journey as j

ANCHOR = (620, 600)
SIZES = {0: {96: (150, 99), 144: (225, 149), 192: (300, 198)},
         1: {96: (158, 126), 144: (237, 189), 192: (316, 252)}}
DESKTOP = (58, 110, 165)


def set_desktop(session):
    subprocess.run(["hsetroot", "-solid", "#%02x%02x%02x" % DESKTOP],
                   env=dict(os.environ, DISPLAY=session.display.name), capture_output=True, timeout=30)


def start(session, model):
    session.write_ini({"NopiModel": model, "ClothColor": j.DEFAULT_CLOTH_COLOUR, "VoiceDist": 0,
                       "AwayTime": 5, "Snap": 0, "WinX": ANCHOR[0], "WinY": ANCHOR[1]})
    return session.launch(), session.wait_mascot()


class Her:
    DPI = 96

    def test_her_size_and_place(self):
        for model in (0, 1):
            with self.subTest(model=model):
                nopi, her = start(self.s, model)
                written = self.s.ini_bytes()
                w, h = SIZES[model][self.DPI]
                self.assertEqual((her.width, her.height), (w, h))
                ax, ay = (e2e.scaled(v, self.DPI) for v in j.MODELS[model]["anchor_offset"])
                self.assertEqual((her.left, her.top), (ANCHOR[0] - ax, ANCHOR[1] - h + ay))
                # Her voice, her blinks: the same her at every scale.
                self.s.wait_sound(timeout=15)
                self.s.quit_from_tray()
                self.assertEqual(nopi.wait(15), 0)
                self.assertEqual(self.s.ini_bytes(), written, "not a byte of Nopi.ini changes")


class At100(Her, e2e.TestCase):
    DPI = 96


WM_DPICHANGED = 0x02E0
WM_CLOSE = 0x0010
WM_COMMAND = 0x0111
MENU_COMMAND, ITEM_OPTIONS, ITEM_QUIT = 100, 4, 6   # a menu item's command is its number plus 100


class AnotherDisplaysScale(e2e.TestCase):
    SESSION_OPTIONS = {"screen": e2e.Screen([(0, 0, 1920, 1200)])}   # one that can have 200 %

    def test_she_takes_the_scale_she_is_told(self):
        """What the system tells a window that moves to a display of another
        scale (which Wine, with one scale for all, never does): with snapping
        off her feet stay where they were; seated on a window she sits on it
        by the rules at the new scale."""
        for snap in (0, 1):
            with self.subTest(snap=snap):
                self.s.write_ini({"NopiModel": 0, "ClothColor": j.DEFAULT_CLOTH_COLOUR, "VoiceDist": 0,
                                  "AwayTime": 5, "Snap": snap, "WinX": ANCHOR[0], "WinY": ANCHOR[1]})
                written = self.s.ini_bytes()
                nopi = self.s.launch()
                her = self.s.wait_mascot()
                if snap == 0:
                    # Dragged a little first: her feet, not the anchor, stay put.
                    self.s.drag(her.left + 60, her.top + 60, her.left + 100, her.top + 40)
                    her = j.wait_mascot_at(self.s, her.left + 40, her.top - 20)
                    written = e2e.wait_for("the new anchor saved", lambda: (
                        lambda b: b if b != written else None)(self.s.ini_bytes()), 10)
                    feet = j.Look(0).anchor_of(her.left, her.top)
                else:
                    seat = j.open_other_window(self.s, 300, 400, 400, 300, "Sat on")
                    her = j.wait_mascot_at(self.s, 300 - 2 - 5, 400 - 99 + 11 + 6)
                for dpi, size, offset in ((144, (225, 149), (3, 17)), (192, (300, 198), (4, 22)),
                                          (96, (150, 99), (2, 11))):
                    self.s.probe.call("send", her.hwnd, WM_DPICHANGED, dpi << 16 | dpi, 0)
                    seen = e2e.wait_for("her at %d dpi" % dpi, lambda: (
                        lambda w: w if (w.width, w.height) == size else None)(j.mascot(self.s)), 10)
                    if snap == 1:
                        feet = (seat.left - e2e.scaled(5, dpi), seat.top + e2e.scaled(6, dpi))
                    self.assertEqual((seen.left + offset[0], seen.top + size[1] - offset[1]), feet,
                                     "at %d dpi" % dpi)
                self.s.quit_from_tray()
                self.assertEqual(nopi.wait(15), 0)
                self.assertEqual(self.s.ini_bytes(), written, "a new scale writes nothing")


class At150(Her, e2e.TestCase):
    DPI = 144
    SESSION_OPTIONS = {"screen": e2e.Screen(dpi=144)}


class At200(Her, e2e.TestCase):
    DPI = 192
    # 1280 x 1024 can't have 200 %: it would leave less than 800 x 600.
    SESSION_OPTIONS = {"screen": e2e.Screen([(0, 0, 1920, 1200)], dpi=192)}

    def test_crisp_from_her_2x_pictures(self):
        set_desktop(self.s)
        for model in (0, 1):
            with self.subTest(model=model):
                nopi, her = start(self.s, model)
                seen, eye, mouth, off, err = j.Look(model, 2).wait_look(self.s, her, j.DEFAULT_CLOTH_COLOUR)
                print("model %d at 200 %%: %.2f %% of pixels off, mean error %.2f" % (model, 100 * off, err))
                self.s.quit_from_tray()
                self.assertEqual(nopi.wait(15), 0)


class ScalesNoScreenHas(e2e.TestCase):
    def test_a_scale_no_screen_has_is_bounded(self):
        """The prefix's LogPixels at values no display's settings give: she
        and the Options dialog take the nearest scale a 1280 x 1024 screen
        can have, 100 % or 153 dpi (no less than 800 x 600 effective pixels),
        and the dialog opens on the screen. (Wine draws its own menus, tray
        and captions at the registry's value, so the items are chosen by
        the commands they send; the dialog's frame, and with it its width,
        is the system's. Past 500 % that frame is more than Wine's X layer
        takes, and the dialog is looked at only up to there.)"""
        for logpixels, dpi in ((1, 96), (480, 153), (10000, 153), (2147483647, 153)):
            with self.subTest(logpixels=logpixels):
                with e2e.NopiSession(name="logpixels-%d" % logpixels, screen=e2e.Screen(dpi=logpixels)) as s:
                    nopi, her = start(s, 0)
                    self.assertEqual((her.width, her.height), (e2e.scaled(150, dpi), e2e.scaled(99, dpi)))
                    ax, ay = (e2e.scaled(v, dpi) for v in j.MODELS[0]["anchor_offset"])
                    self.assertEqual((her.left, her.top), (ANCHOR[0] - ax, ANCHOR[1] - her.height + ay))
                    about = e2e.wait_for("the About window", s.about_window, 15)
                    if logpixels > 480:
                        s.probe.call("post", about.hwnd, WM_COMMAND, MENU_COMMAND + ITEM_QUIT, 0)
                        self.assertEqual(nopi.wait(15), 0)
                        continue
                    s.probe.call("post", about.hwnd, WM_COMMAND, MENU_COMMAND + ITEM_OPTIONS, 0)
                    dialog = s.wait_window(cls=e2e.MASCOT_CLASS, title="Nopi Options", visible=True)
                    self.assertEqual(dialog.client[1], e2e.scaled(216, dpi))
                    self.assertGreaterEqual(dialog.client[0], e2e.scaled(200, dpi))
                    self.assertGreaterEqual((dialog.left, dialog.top), (0, 0), "its caption on the screen")
                    if dialog.height <= 1024:
                        self.assertLessEqual(dialog.bottom, 1024)
                    if dialog.width <= 1280:
                        self.assertLessEqual(dialog.right, 1280)
                    s.probe.call("post", dialog.hwnd, WM_CLOSE, 0, 0)
                    s.wait_no_window(cls=e2e.MASCOT_CLASS, title="Nopi Options")
                    s.probe.call("post", about.hwnd, WM_COMMAND, MENU_COMMAND + ITEM_QUIT, 0)
                    self.assertEqual(nopi.wait(15), 0)


class ASmallScreen(e2e.TestCase):
    SESSION_OPTIONS = {"screen": e2e.Screen([(0, 0, 320, 200)])}

    def test_a_dialog_larger_than_its_screen_opens_with_its_caption_on_it(self):
        nopi = self.s.launch()
        self.s.wait_mascot()
        about = e2e.wait_for("the About window", self.s.about_window, 15)
        self.s.probe.call("post", about.hwnd, WM_COMMAND, MENU_COMMAND + ITEM_OPTIONS, 0)
        dialog = self.s.wait_window(cls=e2e.MASCOT_CLASS, title="Nopi Options", visible=True)
        self.assertGreater(dialog.height, 200, "the fixture: a dialog taller than the screen")
        self.assertEqual((dialog.left, dialog.top), (57, 0), "as far left as centred, its top on the screen")
        self.s.probe.call("post", dialog.hwnd, WM_CLOSE, 0, 0)
        self.s.wait_no_window(cls=e2e.MASCOT_CLASS, title="Nopi Options")
        self.s.probe.call("post", about.hwnd, WM_COMMAND, MENU_COMMAND + ITEM_QUIT, 0)
        self.assertEqual(nopi.wait(15), 0)


class Screens(e2e.TestCase):
    def test_screens_for_the_docs(self):
        if not j.UPDATE:
            self.skipTest("NOPI_UPDATE_SCREENS=1 writes docs/screens/")
        crops = []
        for dpi in (96, 192):
            with e2e.NopiSession(name="screens-%d" % dpi, screen=e2e.Screen([(0, 0, 1920, 1200)], dpi=dpi)) as s:
                set_desktop(s)
                for model in (0, 1):
                    nopi, her = start(s, model)
                    k = 1 if dpi == 96 else 2
                    j.Look(model, k).wait_look(s, her, j.DEFAULT_CLOTH_COLOUR)
                    # Between blinks and words: eyes open, mouth closed.
                    e2e.wait_for("her resting face", lambda: j.Look(model, k).face(s, her)[:2] == (0, 0), 20,
                                 interval=0.05)
                    margin = 8 * dpi // 96
                    path = os.path.join(self.s.dir, "m%d-%d.png" % (model, dpi))
                    j.save_png(path, s.grab(her.left - margin, her.top - margin, her.width + 2 * margin,
                                            her.height + 2 * margin))
                    crops.append(path)
                    s.quit_from_tray()
                    nopi.wait(15)
        out = os.path.join(j.SOURCE, "docs", "screens")
        desktop = "#%02x%02x%02x" % DESKTOP
        parts = {}
        for model in (0, 1):
            one, two = crops[model], crops[2 + model]
            # The plain 4x crops, as the other screens of docs/screens/ are.
            for crop, stem in ((one, "model%d-100-4x" % model), (two, "model%d-200-4x" % model)):
                subprocess.run(["convert", crop, "-filter", "point", "-resize", "400%",
                                os.path.join(out, stem + ".png")], check=True, timeout=60)
            # At one size, as on a 100 % and a 200 % screen of the same
            # inches: one pixel of 100 % is 4 x 4, one of 200 % 2 x 2.
            for crop, dpi, times in ((one, 96, "400%"), (two, 192, "200%")):
                part = os.path.join(self.s.dir, "part%d-%d.png" % (model, dpi))
                subprocess.run(["convert", crop, "-filter", "point", "-resize", times, part], check=True, timeout=60)
                parts[model, dpi] = part
        # Two columns as wide as the widest picture, a row a model, and the
        # scale written over each column.
        def size(path):
            r = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True,
                               text=True, timeout=60)
            return tuple(int(v) for v in r.stdout.split())
        width = max(size(p)[0] for p in parts.values())
        rows = []
        head = os.path.join(self.s.dir, "head.png")
        subprocess.run(["convert", "-background", desktop, "-fill", "white", "-font", "DejaVu-Sans",
                        "-pointsize", "40"]
                       + sum((["(", "-size", "%dx72" % width, "-gravity", "center", "label:%d %%" % scale, ")"]
                              for scale in (100, 200)), []) + ["+append", head], check=True, timeout=60)
        rows.append(head)
        for model in (0, 1):
            height = max(size(parts[model, dpi])[1] for dpi in (96, 192))
            row = os.path.join(self.s.dir, "row%d.png" % model)
            subprocess.run(["convert"] + sum((["(", parts[model, dpi], "-background", desktop, "-gravity", "south",
                                               "-extent", "%dx%d" % (width, height), ")"] for dpi in (96, 192)), [])
                           + ["+append", row], check=True, timeout=60)
            rows.append(row)
        subprocess.run(["convert"] + rows + ["-background", desktop, "-append",
                                             os.path.join(out, "scale-100-200.png")], check=True, timeout=60)

if __name__ == "__main__":
    e2e.main()
