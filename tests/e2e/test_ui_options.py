"""The Options dialog, driven from the tray menu: its controls where they
belong, the palette beside it and following it, the colour under the pointer
shown on her at once, Cancel undoing that, Escape ending it as its close box
does, and Save storing it all, writing the Run value and changing her model
around the same anchor point."""

import journey
import nopi_e2e as e2e
from journey import RUN_KEY

# number: (x, y, width, height, text) in the dialog's client area; a
# height of None for the drop-down lists, whose closed height is the system's.
LAYOUT = {
    3: (10, 10, 100, 14, "Nopi Model:"),
    2: (80, 7, 110, None, None),
    7: (10, 40, 100, 14, "Cloth Color:"),
    5: (80, 37, 34, 20, ""),           # the 30 x 16 swatch in a 2-pixel sunken edge
    4: (120, 37, 70, 20, "Pick Color"),
    9: (10, 70, 100, 14, "'Nopi' Distances:"),
    8: (120, 67, 70, None, None),
    11: (10, 100, 120, 14, "Away after (5-60 Min):"),
    10: (120, 98, 70, 20, "5"),
    12: (10, 130, 180, 16, "Snap Nopi to active Window"),
    13: (10, 160, 180, 16, "Run at Windows Startup"),
    14: (10, 190, 60, 20, "Save"),
    15: (130, 190, 60, 20, "Cancel"),
}
CREATION_ORDER = [3, 2, 7, 5, 4, 9, 8, 11, 10, 12, 13, 14, 15]
KNEELS, SITS = e2e.MODELS[0], e2e.MODELS[1]


def true_colour_spot(look):
    """A pixel of her shirt that the tint draws in the chosen colour itself
    (its cloth red is the divisor), with opaque cloth all round it: there a
    picked colour shows as plainly as the art lets it."""
    cloth, div = look.cloth, look.g["tint_divisor"]
    inner = [(abs(cloth[y][x][0] - div), x, y) for y in range(1, len(cloth) - 1)
             for x in range(1, len(cloth[0]) - 1)
             if all(cloth[y + j][x + i][3] == 255 for i in (-1, 0, 1) for j in (-1, 0, 1))]
    return min(inner)[1:]


def client_origin(w):
    border = (w.width - w.client[0]) // 2
    return (w.left + border, w.bottom - border - w.client[1])


class Options(e2e.TestCase):
    def open_options(self):
        # Out of her way, so that she shows beside it.
        return journey.open_options(self.s, place=(40, 300))

    def check(self, dialog, number):
        return {c.id: c for c in self.s.controls(dialog.hwnd)}[number].check

    def rgb(self, x, y):
        # One pixel through the probe, read in a millisecond; a whole-screen
        # capture takes a tenth of a second and more on a loaded machine.
        return self.s.pixel(x, y)

    def synced(self, dialog):
        """Returns once the dialog's loop has run a whole pass after now: a
        sent message is answered from the loop's poll, and the pick step
        follows the poll."""
        for _ in range(2):
            self.s.probe.call("send", dialog.hwnd, 0)   # WM_NULL

    def point_at_green(self, pal):
        """Moves the pointer over a green part of the palette once it shows
        where the window now is: a moved palette that the display still
        showed at its old place gave the pick a colour from there, and the
        pointer, at rest, never made it read again."""
        return journey.point_into_palette(self.s, pal, (41, 38))

    def palette(self, dialog):
        return journey.palette(self.s, dialog)

    def test_layout_preview_and_cancel(self):
        nopi = self.s.launch()
        her = self.s.wait_mascot()
        dialog, controls = self.open_options()
        self.assertEqual(dialog.client, (200, 216))
        self.assertTrue(dialog.has_exstyle(e2e.WS_EX_TOOLWINDOW | e2e.WS_EX_TOPMOST))
        ox, oy = client_origin(dialog)

        for number, (x, y, w, h, text) in LAYOUT.items():
            with self.subTest(control=number):
                c = controls[number]
                self.assertEqual((c.left - ox, c.top - oy, c.width), (x, y, w))
                if h is not None:
                    self.assertEqual(c.height, h)
                if text is not None:
                    self.assertEqual(c.text, text)
        with self.subTest("lists, boxes and the tab order"):
            self.assertEqual(controls[2].items, ["Nopi kneels", "Nopi sits"])
            self.assertEqual(controls[2].selected, 0)
            self.assertEqual(controls[8].items, ["short", "middle", "long"])
            self.assertEqual(controls[8].selected, 0)
            self.assertEqual([controls[n].check for n in (4, 12, 13)], [0, 0, 0])
            tab_stops = [c.id for c in self.s.controls(dialog.hwnd) if c.id in (2, 4, 8, 10, 12, 13, 14, 15)]
            self.assertEqual(tab_stops, [n for n in CREATION_ORDER if n in (2, 4, 8, 10, 12, 13, 14, 15)])

        cloth = true_colour_spot(journey.Look(0))
        cloth = (her.left + KNEELS["cloth_pos"][0] + cloth[0], her.top + KNEELS["cloth_pos"][1] + cloth[1])
        before = self.rgb(*cloth)

        # The palette opens beside the dialog and follows it.
        self.s.click(*controls[4].center)
        pal = e2e.wait_for("the palette", lambda: self.palette(dialog), 15)
        self.assertEqual((pal.left, pal.top), (dialog.left + 200, dialog.top + 40))
        self.assertEqual(self.check(dialog, 4), 1, "the button stays down")
        dialog = self.s.place_window(dialog.hwnd, 60, 320)
        pal = e2e.wait_for("the palette to follow", lambda: (
            lambda p: p if p and (p.left, p.top) == (dialog.left + 200, dialog.top + 40) else None)(
                self.palette(dialog)), 15)
        picture = self.s.controls(pal.hwnd)[0]
        self.assertEqual((picture.width, picture.height), (104, 104))

        # Over a green part of the hue field her cloth turns green at once.
        spot = self.point_at_green(pal)
        green = e2e.wait_for("her cloth to take the colour", lambda: (
            lambda c: c if c[1] > c[0] + 30 and c[1] > c[2] + 30 else None)(self.rgb(*cloth)), 20)
        self.assertNotEqual(green, before)
        # Once the dialog has seen the pointer where it came to rest, the
        # swatch shows the colour under it too, and so does her cloth.
        self.synced(dialog)
        controls = {c.id: c for c in self.s.controls(dialog.hwnd)}   # where the moved dialog has them
        journey.wait_swatch(self.s, dialog, spot)
        green = self.rgb(*cloth)

        # The black frame changes nothing.
        self.s.move(pal.left, pal.top + 50)
        self.synced(dialog)
        self.assertEqual(self.rgb(*cloth), green)

        # A click on the palette closes it and keeps the colour; Cancel
        # restores her colour.
        self.s.click(*spot)
        e2e.wait_for("the palette to close", lambda: not self.palette(dialog), 15)
        self.assertEqual(self.check(dialog, 4), 0)
        self.s.click(*controls[15].center)
        e2e.wait_for("the dialog to close", lambda: self.s.window(dialog.hwnd) is None, 15)
        e2e.wait_for("her colour restored", lambda: self.rgb(*cloth) == before, 15)
        self.assertIsNone(self.s.ini_bytes(), "Cancel writes nothing")

        with self.subTest("Escape closes an open list, then the dialog as its close box does"):
            dialog, controls = self.open_options()
            self.s.click(*controls[2].center)
            e2e.wait_for("the model list open", lambda: self.s.find_window(cls="ComboLBox", visible=True), 15)
            self.s.keys("escape")
            e2e.wait_for("the model list closed", lambda: not self.s.find_window(cls="ComboLBox", visible=True), 15)
            self.synced(dialog)
            self.assertIsNotNone(self.s.window(dialog.hwnd), "the list took that Escape")
            journey.set_check(self.s, dialog, journey.SNAP_CHECK, 1)
            self.s.keys("escape")
            e2e.wait_for("the dialog to close", lambda: self.s.window(dialog.hwnd) is None, 15)
            self.assertIsNone(self.s.ini_bytes(), "Escape writes nothing")
            dialog, controls = self.open_options()
            self.assertEqual(controls[journey.SNAP_CHECK].check, 0, "nor keeps the box it checked")
            self.s.click(*controls[15].center)
            e2e.wait_for("the dialog to close", lambda: self.s.window(dialog.hwnd) is None, 15)

        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)

    def test_save_stores_settings_run_value_and_model(self):
        anchor = (600, 700)
        self.s.write_ini({"WinX": anchor[0], "WinY": anchor[1]})
        nopi = self.s.launch()
        her = self.s.wait_mascot()
        self.assertEqual((her.left + KNEELS["anchor_offset"][0], her.bottom - KNEELS["anchor_offset"][1]), anchor)
        dialog, controls = self.open_options()

        self.s.click(*controls[4].center)
        pal = e2e.wait_for("the palette", lambda: self.palette(dialog), 15)
        spot = self.point_at_green(pal)
        picked = journey.wait_swatch(self.s, dialog, spot, lambda c: c[1] > c[0] + 30)

        self.s.click(*controls[2].center)            # the model list opens
        self.s.keys("down", "enter")                 # "Nopi sits"
        self.s.click(*controls[10].center)
        self.s.keys("end", "backspace", "7", "5")    # 75 minutes: stored as 60
        self.s.click(*controls[13].center)           # Run at Windows Startup
        e2e.wait_for("the box checked", lambda: self.check(dialog, 13) == 1, 15)
        self.s.click(*controls[14].center)
        e2e.wait_for("the dialog to close", lambda: self.s.window(dialog.hwnd) is None, 15)

        with self.subTest("the other model stands on the same anchor point"):
            sits = e2e.wait_for("her other model", lambda: (
                lambda w: w if w and (w.width, w.height) == SITS["size"] else None)(
                    self.s.find_window(cls=e2e.MASCOT_CLASS, exstyle=e2e.WS_EX_LAYERED)), 15)
            self.assertTrue(sits.visible)
            self.assertEqual((sits.left + SITS["anchor_offset"][0], sits.bottom - SITS["anchor_offset"][1]), anchor)

        with self.subTest("Nopi.ini"):
            ini = e2e.wait_for("Nopi.ini", self.s.ini, 15)
            colour = int(ini["ClothColor"])
            rgb = (colour & 255, colour >> 8 & 255, colour >> 16 & 255)
            self.assertTrue(all(abs(a - b) <= 2 for a, b in zip(rgb, picked)), (rgb, picked))
            self.assertEqual({k: ini[k] for k in ("NopiModel", "VoiceDist", "AwayTime", "Snap")},
                             {"NopiModel": "1", "VoiceDist": "0", "AwayTime": "60", "Snap": "0"})
            self.assertEqual((int(ini["WinX"]), int(ini["WinY"])), anchor)

        with self.subTest("the Run value"):
            kind, data = self.s.reg_query(RUN_KEY, "Nopi").get("Nopi", (None, ""))
            self.assertEqual(kind, "REG_SZ")
            self.assertTrue(data.startswith('"') and data.lower().endswith('\\nopi.exe"'), data)

        with self.subTest("Save with the box cleared deletes it again"):
            dialog, controls = self.open_options()
            self.assertEqual(controls[13].check, 1, "the box shows the value")
            self.assertEqual(controls[2].selected, 1)
            self.s.click(*controls[13].center)
            self.s.click(*controls[14].center)
            e2e.wait_for("the dialog to close", lambda: self.s.window(dialog.hwnd) is None, 15)
            e2e.wait_for("the Run value gone", lambda: "Nopi" not in self.s.reg_query(RUN_KEY, "Nopi"), 10)

        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)


if __name__ == "__main__":
    e2e.main()
