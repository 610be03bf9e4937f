""""Nopi.ini" as a user meets it: a file edited by hand is read with every
rule of the reader, and the first press on her rewrites it as the seven
lines with the values it held; an anchor that would show too little of her
to see and take hold of is not used. A large file is not kept in memory."""

import os
import time

import nopi_e2e as e2e

# Per model: window size and anchor offset (right of the left edge, above
# the bottom edge).
MODELS = {n: (g["size"], g["anchor_offset"]) for n, g in e2e.MODELS.items()}

SEVEN = ("NopiModel = %d\r\nClothColor = %d\r\nVoiceDist = %d\r\nAwayTime = %d\r\n"
         "Snap = %d\r\nWinX = %d\r\nWinY = %d\r\n")


def place_at(model, anchor):
    (w, h), (ox, oy) = MODELS[model]
    return (anchor[0] - ox, anchor[1] - h + oy)


class HandEditedFile(e2e.TestCase):
    def test_press_rewrites_the_seven_lines_read(self):
        screen_w, screen_h = self.s.screen_size()
        centred0 = ((screen_w - 150) // 2, (screen_h - 99) // 2)
        cases = [
            # Lower-case and upper-case keys, tabs around keys, equals signs
            # and values, comments, an empty line, and a group after the
            # entries whose keys must not count.
            ("hand-edited",
             b"; my settings\r\n"
             b"nopimodel\t=\t1\r\n"
             b"  CLOTHCOLOR = 255\r\n"
             b"\tvoicedist\t= 2\r\n"
             b"\r\n"
             b"; she talks less\r\n"
             b"awaytime=30\t\r\n"
             b"snap = 0\r\n"
             b"winx = 400\r\n"
             b"winy\t=\t500\t\r\n"
             b"[Later]\r\n"
             b"winx = 5\r\n"
             b"snap = 1\r\n",
             1, place_at(1, (400, 500)), (1, 255, 2, 30, 0), (79, 63)),
            # WinX without WinY: the anchor (40, -1000) would put her far
            # above the screen; she opens centred instead.
            ("off every display", b"WinX = 40\r\n", 0, centred0, (0, 10843246, 0, 5, 0), (75, 49)),
            # 18 columns of her window on the right edge are all transparent
            # margin: she would be on the screen but invisible.
            ("nothing of her shows", b"WinX = 1264\r\nWinY = 500\r\n", 0, centred0,
             (0, 10843246, 0, 5, 0), (75, 49)),
            # Her right edge 48 pixels onto the screen, enough of her body to
            # see and take hold of. The press goes to an opaque pixel of it.
            ("partly on the display", b"WinX = -100\r\nWinY = 500\r\n", 0, place_at(0, (-100, 500)),
             (0, 10843246, 0, 5, 0), (110, 40)),
        ]
        # Each case: the file, the model she shows, her window's left and
        # top, the five values read, and where in her window to press.
        for name, ini, model, pos, values, at in cases:
            with self.subTest(name):
                self.s.write_ini(ini)
                nopi = self.s.launch()
                try:
                    self.check_case(nopi, ini, model, pos, values, at)
                finally:
                    # A failed case must not leave her running into the next.
                    if nopi.running():
                        nopi.kill()
                        self.s.wait_no_window(cls=e2e.MASCOT_CLASS)

    def check_case(self, nopi, ini, model, pos, values, at):
        her = self.s.wait_mascot()
        self.assertEqual((her.width, her.height), MODELS[model][0])
        self.assertEqual((her.left, her.top), pos)
        self.assertEqual(self.s.ini_bytes(), ini, "reading never changes the file")

        # A press on her ends in a save of where she stands, which is
        # where the anchor put her.
        self.s.click(her.left + at[0], her.top + at[1])
        (w, h), (ox, oy) = MODELS[model]
        want = (SEVEN % (values + (pos[0] + ox, pos[1] + h - oy))).encode()
        got = e2e.wait_for("Nopi.ini rewritten", lambda: (
            lambda b: b if b != ini else None)(self.s.ini_bytes()), 10)
        self.assertEqual(got, want)
        self.assertEqual(sorted(os.listdir(self.s.app_dir)), ["Nopi.exe", "Nopi.ini"],
                         "no temporary file left")

        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)
        self.s.wait_no_window(cls=e2e.MASCOT_CLASS)


class LargeFile(e2e.TestCase):
    def test_what_reading_took_is_given_back(self):
        """A 100 MB file is read (to 64 MB) and its keys found, and then her
        memory is what it is without it."""
        def start_and_measure():
            nopi = self.s.launch()
            her = self.s.wait_mascot()
            time.sleep(2)    # her greeting decoded and under way, as in both runs
            r = self.s.probe.call("resources", her.hwnd)
            self.s.quit_from_tray()
            self.assertEqual(nopi.wait(15), 0)
            self.s.wait_no_window(cls=e2e.MASCOT_CLASS)
            return her, r["workingset"], r["pagefile"]

        _, small_ws, small_private = start_and_measure()
        line = b"; " + b"x" * 97 + b"\r\n"
        with open(self.s.ini_path, "wb") as f:
            f.write(b"WinX = 400\r\nWinY = 500\r\n")
            f.write(line * (100 * 1024 * 1024 // len(line)))
        her, ws, private = start_and_measure()
        self.assertEqual((her.left, her.top), place_at(0, (400, 500)), "the file was read")
        mb = 1024 * 1024
        self.assertLess(ws, small_ws + 8 * mb, "working set %.1f MB against %.1f MB" % (ws / mb, small_ws / mb))
        self.assertLess(private, small_private + 8 * mb,
                        "private bytes %.1f MB against %.1f MB" % (private / mb, small_private / mb))


if __name__ == "__main__":
    e2e.main()
