"""Two monitors side by side under Wine: with a second monitor left of,
right of and above the primary she sits on windows on either, by the rules
judged on the monitor that holds the window; dragged onto the second
monitor's bottom edge (where its taskbar would be) her anchor is kept, her
window whole above the edge, and she comes back there; with that monitor
unplugged she starts centred on the primary.
"""

import nopi_e2e as e2e
import journey as j

PRIMARY = (0, 0, 1280, 1024)
LAYOUTS = [
    ("left", (-1024, 0, 1024, 768)),
    ("right", (1280, 0, 1024, 768)),
    ("above", (128, -768, 1024, 768)),
]
LOOK = j.Look(0)


def seat(window):
    """Where model 0 sits on a window: her anchor point 5 px left of its
    left edge and 6 px below its top."""
    return LOOK.place_at((window.left - 5, window.top + 6))


class Monitors(e2e.TestCase):
    def test_she_sits_on_windows_on_either_monitor(self):
        for name, second in LAYOUTS:
            with self.subTest(name), e2e.NopiSession(name="sits-" + name,
                                                     screen=e2e.Screen([PRIMARY, second])) as s:
                s.write_ini({"NopiModel": 0, "ClothColor": j.DEFAULT_CLOTH_COLOUR, "VoiceDist": 0, "AwayTime": 5,
                             "Snap": 1, "WinX": 600, "WinY": 1000})
                nopi = s.launch()
                s.wait_mascot()
                x, y = second[0] + 200, second[1] + 300
                there = s.open_window(x, y, 400, 300, "On the second monitor")
                her = j.wait_mascot_at(s, *seat(there))
                # Per-pixel alpha there too: her clear margin shows what lies
                # beneath her, her face does not.
                corner = s.pixel(her.left + 1, her.top + 1)
                self.assertEqual(corner, s.pixel(her.left - 3, her.top + 1))
                # The same rules against that monitor's edges: a window whose
                # top is 75 px below its top is too high for her.
                high = s.open_window(x, second[1] + 75, 400, 300, "Too high")
                j.wait_mascot_at(s, *LOOK.place_at((600, 1000)))
                s.close_window(high.hwnd)
                # And on the primary every rule is the single screen's.
                here = s.open_window(300, 400, 400, 300, "On the primary")
                j.wait_mascot_at(s, *seat(here))
                s.quit_from_tray()
                self.assertEqual(nopi.wait(15), 0)

    def test_her_anchor_on_the_second_monitor(self):
        second = LAYOUTS[0][1]
        with e2e.NopiSession(name="anchor", screen=e2e.Screen([PRIMARY, second])) as s:
            s.write_ini({"NopiModel": 0, "ClothColor": j.DEFAULT_CLOTH_COLOUR, "VoiceDist": 0, "AwayTime": 5,
                         "Snap": 0, "WinX": 600, "WinY": 1000})
            nopi = s.launch()
            her = s.wait_mascot()
            # Dragged onto the left monitor's bottom edge, where its taskbar is:
            # her feet there, and her window kept whole above the edge.
            grip = (her.left + 60, her.top + 60)
            dropped = LOOK.place_at((-698, 767))
            s.drag(grip[0], grip[1], dropped[0] + 60, dropped[1] + 60)
            to = (dropped[0], 768 - LOOK.size[1])
            her = j.wait_mascot_at(s, *to)
            anchor = (-698, 767)
            e2e.wait_for("the anchor saved", lambda: (s.ini() or {}).get("WinX") == str(anchor[0]), 10)
            self.assertEqual(s.ini()["WinY"], str(anchor[1]))
            s.quit_from_tray()
            self.assertEqual(nopi.wait(15), 0)

            with self.subTest("kept and restored"):
                nopi = s.launch()
                her = s.wait_mascot()
                self.assertEqual((her.left, her.top), to)
                s.quit_from_tray()
                self.assertEqual(nopi.wait(15), 0)

            with self.subTest("that monitor unplugged: centred on the primary"):
                written = s.ini_bytes()
                s.replug([PRIMARY])
                nopi = s.launch()
                her = s.wait_mascot()
                w, h = LOOK.size
                self.assertEqual((her.left, her.top), ((1280 - w) // 2, (1024 - h) // 2))
                s.quit_from_tray()
                self.assertEqual(nopi.wait(15), 0)
                self.assertEqual(s.ini_bytes(), written, "nothing written at start")


if __name__ == "__main__":
    e2e.main()
