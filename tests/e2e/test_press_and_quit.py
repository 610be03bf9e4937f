"""What a press on her and "Quit" do to "Nopi.ini" (Snap 0)."""

import nopi_e2e as e2e

# Model 0's anchor offset: the anchor is this far right of her window's left
# and this far above its bottom.
ANCHOR_OFFSET = e2e.MODELS[0]["anchor_offset"]


def expected_ini(left, top, height):
    anchor = (left + ANCHOR_OFFSET[0], top + height - ANCHOR_OFFSET[1])
    return ("NopiModel = 0\r\nClothColor = 10843246\r\nVoiceDist = 0\r\nAwayTime = 5\r\n"
            "Snap = 0\r\nWinX = %d\r\nWinY = %d\r\n" % anchor).encode()


class PressWritesSettings(e2e.TestCase):
    def test_press_and_drag_write_seven_lines(self):
        nopi = self.s.launch()
        her = self.s.wait_mascot()
        x, y = her.center

        cases = [
            # A press and release without moving still saves, at her place.
            ("press", (0, 0)),
            # A drag moves her with the pointer and saves the new place.
            ("drag", (100, 50)),
        ]
        for name, (dx, dy) in cases:
            with self.subTest(name):
                if name == "press":
                    self.s.click(x, y)
                else:
                    self.s.drag(x, y, x + dx, y + dy, steps=10, step_ms=30)
                moved = e2e.wait_for("her window at its new place", lambda: (
                    lambda w: w if (w.left, w.top) == (her.left + dx, her.top + dy) else None)(
                        self.s.window(her.hwnd)), 5)
                want = expected_ini(moved.left, moved.top, moved.height)
                got = e2e.wait_for("Nopi.ini with her place", lambda: (
                    lambda b: b if b == want else None)(self.s.ini_bytes()), 5)
                self.assertEqual(got.count(b"\r\n"), 7)
                x, y = x + dx, y + dy
                her = moved

        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)


class QuitWritesNothing(e2e.TestCase):
    def test_quit_leaves_the_file_as_it_was(self):
        cases = [
            # No file before: none after.
            ("no file", None),
            # A file in a form the writer never makes (LF endings, a comment,
            # an odd key): byte for byte the same after.
            ("hand-edited file", b"; mine\nawaytime=30\nSnap = 0\nWinX = 300\nWinY = 400\nExtra = 1\n"),
        ]
        for name, content in cases:
            with self.subTest(name):
                if content is None:
                    self.assertIsNone(self.s.ini_bytes())
                else:
                    self.s.write_ini(content)
                nopi = self.s.launch()
                self.s.wait_mascot()
                self.s.quit_from_tray()
                self.assertEqual(nopi.wait(15), 0)
                self.s.wait_no_window(cls=e2e.MASCOT_CLASS)
                self.assertEqual(self.s.ini_bytes(), content)


if __name__ == "__main__":
    e2e.main()
