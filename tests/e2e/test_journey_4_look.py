"""Journey 4, look: the user picks the other model and a colour from the
palette in Options, asks her to start with Windows, and saves; quit and
started again she comes back as chosen, and the Run value follows the check
box both ways."""

import nopi_e2e as e2e
import journey as j

# A spot in the palette's hue field, and how to know its colour there.
GREEN_SPOT = (41, 38)


def green(c):
    return c[1] > c[0] + 30 and c[1] > c[2] + 30


class Look(e2e.TestCase):
    def check_look(self, look, her, colour):
        """Her window shows the model in the colour, not in the default one."""
        seen, eye, mouth, _, _ = look.wait_look(self.s, her, colour)
        off, _ = look.compare(seen, j.DEFAULT_CLOTH_COLOUR, look.desktop_under(seen), eye, mouth)
        self.assertGreater(off, 0.03, "her cloth looks the default colour")

    def test_model_and_colour_come_back(self):
        kneels, sits = j.Look(0), j.Look(1)
        nopi = self.s.launch()
        her = self.s.wait_mascot()
        anchor = kneels.first_anchor(self.s)

        dialog, controls = j.open_options(self.s)
        self.assertEqual((controls[j.MODEL_COMBO].selected, controls[j.RUN_CHECK].check), (0, 0))
        j.choose_in_combo(self.s, dialog, j.MODEL_COMBO, 1)
        picked = j.pick_colour(self.s, dialog, GREEN_SPOT, green)
        j.set_check(self.s, dialog, j.RUN_CHECK, 1)
        j.press_and_wait_closed(self.s, dialog, j.SAVE)

        with self.subTest("saved"):
            # She changes model standing where she stood.
            her = j.wait_until("her other model", lambda: (
                lambda w: w if w and w.visible and (w.width, w.height) == sits.size else None)(
                    j.mascot(self.s)), 20)
            self.assertEqual(sits.anchor_of(her.left, her.top), anchor)
            ini = j.wait_until("Nopi.ini", self.s.ini, 15)
            colour = int(ini["ClothColor"])
            self.assertEqual(ini["NopiModel"], "1")
            self.assertTrue(all(abs(a - b) <= 2 for a, b in zip(j.rgb_of(colour), picked)),
                            (j.rgb_of(colour), picked))
            kind, data = j.run_value(self.s) or (None, "")
            self.assertEqual(kind, "REG_SZ")
            self.assertTrue(data.startswith('"') and data.lower().endswith('\\nopi.exe"'), data)

        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)
        self.s.wait_no_window(cls=e2e.MASCOT_CLASS)

        again = self.s.launch()
        with self.subTest("started again she comes back as chosen"):
            her = self.s.wait_mascot()
            self.assertEqual((her.width, her.height), sits.size)
            self.assertEqual((her.left, her.top), sits.place_at(anchor))
            self.check_look(sits, her, colour)

        with self.subTest("the dialog shows what was saved, and the Run value goes with the box"):
            dialog, controls = j.open_options(self.s)
            self.assertEqual(controls[j.MODEL_COMBO].selected, 1)
            self.assertEqual(controls[j.RUN_CHECK].check, 1, "the box shows the Run value")
            j.set_check(self.s, dialog, j.RUN_CHECK, 0)
            j.press_and_wait_closed(self.s, dialog, j.SAVE)
            j.wait_until("the Run value gone", lambda: j.run_value(self.s) is None, 15)
            self.assertEqual(self.s.ini()["NopiModel"], "1")

        self.s.quit_from_tray()
        self.assertEqual(again.wait(15), 0)


if __name__ == "__main__":
    e2e.main()
