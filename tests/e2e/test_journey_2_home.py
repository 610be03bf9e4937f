"""Journey 2, home: the user drags her to a new place and quits; started
again she stands where she was left, and "Nopi.ini" says so."""

import nopi_e2e as e2e
import journey as j

SEVEN = ("NopiModel = 0\r\nClothColor = 10843246\r\nVoiceDist = 0\r\nAwayTime = 5\r\n"
         "Snap = 0\r\nWinX = %d\r\nWinY = %d\r\n")


class Home(e2e.TestCase):
    def test_dragged_home_survives_a_restart(self):
        look = j.Look(0)
        nopi = self.s.launch()
        her = self.s.wait_mascot()
        start = (her.left, her.top)

        # Grabbed by her shirt and carried up and to the left.
        grip = (her.left + 40, her.top + 50)
        offset = (-260, -180)
        self.s.drag(grip[0], grip[1], grip[0] + offset[0], grip[1] + offset[1], steps=12, step_ms=30)
        placed = (start[0] + offset[0], start[1] + offset[1])
        moved = j.wait_mascot_at(self.s, *placed)
        anchor = look.anchor_of(moved.left, moved.top)
        want = (SEVEN % anchor).encode()
        j.wait_until("Nopi.ini with her new home", lambda: self.s.ini_bytes() == want, 20)

        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)
        self.s.wait_no_window(cls=e2e.MASCOT_CLASS)
        self.assertEqual(self.s.ini_bytes(), want, "quitting writes nothing")

        again = self.s.launch()
        back = self.s.wait_mascot()
        self.assertEqual((back.left, back.top, back.width, back.height),
                         (placed[0], placed[1], moved.width, moved.height))
        self.assertEqual(self.s.ini_bytes(), want, "starting reads, never writes")
        ini = self.s.ini()
        self.assertEqual(look.place_at((int(ini["WinX"]), int(ini["WinY"]))), placed)

        self.s.quit_from_tray()
        self.assertEqual(again.wait(15), 0)


if __name__ == "__main__":
    e2e.main()
