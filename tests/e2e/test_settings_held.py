"""Her saves while another program holds "Nopi.ini", as readers, editors,
sync clients and virus scanners do: a drag is on disk once the other
program lets go (at once, in the file itself, if it shares the file for
writing), Quit keeps a drag that a short hold stood in the way of, and Quit
stays prompt when the hold does not end. No "Nopi.ini.new" is left.

Started while another program holds it so that it can't be read (sharing
nothing, or with all of it locked): she waits a moment for it and comes up
as it says; held longer, she comes up as the defaults say, takes what it
holds once it can be read, and what she writes then is the user's file
with only what the user changed since."""

import os
import subprocess
import time

import nopi_e2e as e2e
import journey as j

SEVEN = ("NopiModel = 0\r\nClothColor = 10843246\r\nVoiceDist = 0\r\nAwayTime = 5\r\n"
         "Snap = 0\r\nWinX = %d\r\nWinY = %d\r\n")
START = (400, 500)   # her anchor; model 0's window then stands at (398, 412)


class HeldFile(e2e.TestCase):
    def start(self):
        self.s.write_ini(SEVEN % START)
        self.nopi = self.s.launch()
        return self.s.wait_mascot()

    def drag_by(self, dx, dy):
        """Drags her by her shirt; returns the anchor she then has."""
        her = self.s.wait_mascot()
        grip = (her.left + 60, her.top + 50)
        self.s.drag(grip[0], grip[1], grip[0] + dx, grip[1] + dy, steps=8, step_ms=30)
        moved = j.wait_mascot_at(self.s, her.left + dx, her.top + dy)
        return (moved.left + 2, moved.top + 88)

    def wait_ini(self, anchor, timeout):
        want = (SEVEN % anchor).encode()
        j.wait_until("Nopi.ini with anchor %r" % (anchor,), lambda: self.s.ini_bytes() == want, timeout)

    def quit(self, timeout=15):
        self.s.quit_from_tray()
        self.assertEqual(self.nopi.wait(timeout), 0)
        self.s.wait_no_window(cls=e2e.MASCOT_CLASS)

    def test_drags_land_once_the_holder_lets_go(self):
        self.start()
        with self.subTest("a reader that lets no one write: on disk once it lets go"):
            self.s.hold_file(self.s.ini_path, "r")
            anchor = self.drag_by(100, 0)
            time.sleep(1.5)
            self.assertEqual(self.s.ini_bytes(), (SEVEN % START).encode(), "held: not written yet")
            self.s.release_file()
            self.wait_ini(anchor, 15)
        with self.subTest("an editor that shares it for writing: on disk while it holds it"):
            self.s.hold_file(self.s.ini_path, "rw")
            anchor = self.drag_by(50, -30)
            self.wait_ini(anchor, 15)
            self.s.release_file()
        self.quit()
        self.assertEqual(sorted(os.listdir(self.s.app_dir)), ["Nopi.exe", "Nopi.ini"])

    def test_quit_keeps_a_drag_that_a_short_hold_held_up(self):
        her = self.start()
        self.s.hold_file(self.s.ini_path, "r")
        anchor = self.drag_by(-120, -40)
        items = self.s.open_tray_menu()
        self.s.click(*next(i for i in items if i.text == "Quit").center)
        # She leaves the screen as her last try begins; the scanner is done
        # with the file a moment later.
        e2e.wait_for("her gone from the screen", lambda: (
            lambda w: w is None or not w.visible)(self.s.window(her.hwnd)), 10, interval=0.01)
        self.s.release_file()
        self.assertEqual(self.nopi.wait(15), 0)
        self.assertEqual(self.s.ini_bytes(), (SEVEN % anchor).encode(), "the drag is kept")
        self.assertEqual(sorted(os.listdir(self.s.app_dir)), ["Nopi.exe", "Nopi.ini"])

    def test_the_session_ending_keeps_a_drag_that_a_hold_held_up(self):
        # A logoff 0.1 s after the drag, as Wine ends a session: every
        # window is asked, then told, and the process ended once it has
        # answered. The scanner is done with the file during her last try.
        her = self.start()
        self.s.hold_file(self.s.ini_path, "r")
        anchor = self.drag_by(-120, -40)
        time.sleep(0.1)
        ending = self.s.popen(["wineboot", "--end-session", "--force"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        e2e.wait_for("her gone from the screen", lambda: (
            lambda w: w is None or not w.visible)(self.s.window(her.hwnd)), 10, interval=0.01)
        self.s.release_file()
        self.nopi.wait(15)
        ending.wait(30)
        self.assertEqual(self.s.ini_bytes(), (SEVEN % anchor).encode(), "the drag is kept")
        self.assertEqual(sorted(os.listdir(self.s.app_dir)), ["Nopi.exe", "Nopi.ini"])

    def test_quit_stays_prompt_while_the_hold_lasts(self):
        self.start()
        self.s.hold_file(self.s.ini_path, "r")
        self.drag_by(80, 20)
        self.s.open_tray_menu()
        self.s.choose("Quit")
        t = time.time()
        self.assertEqual(self.nopi.wait(10), 0)
        took = time.time() - t
        self.s.release_file()
        self.assertEqual(self.s.ini_bytes(), (SEVEN % START).encode(), "nothing could be written")
        self.assertEqual(sorted(os.listdir(self.s.app_dir)), ["Nopi.exe", "Nopi.ini"],
                         "her new file is not left behind")
        # Her last try is half a second; the rest is Wine ending a process.
        self.assertLess(took, 5, "Quit took %.1f s" % took)


USERS = ("NopiModel = 1\r\nClothColor = 65280\r\nVoiceDist = 2\r\nAwayTime = 17\r\nSnap = 0\r\n"
         "WinX = %d\r\nWinY = %d\r\n")
HOME = (400, 600)


class HeldAtStart(e2e.TestCase):
    def launch_held(self, share, lock, hold_s):
        """Starts her while the file is held; lets go after hold_s, or
        never (None). Returns her window once it shows."""
        self.s.write_ini(USERS % HOME)
        self.s.hold_file(self.s.ini_path, share, lock=lock)
        self.nopi = self.s.launch()
        if hold_s is not None:
            time.sleep(hold_s)
            self.s.release_file()
        return self.s.wait_mascot(timeout=30)

    def drag_by(self, look, dx, dy):
        """Drags her by her shirt; returns the anchor she then has."""
        her = self.s.wait_mascot()
        grip = (her.left + 60, her.top + 50)
        self.s.drag(grip[0], grip[1], grip[0] + dx, grip[1] + dy, steps=8, step_ms=30)
        moved = j.wait_mascot_at(self.s, her.left + dx, her.top + dy)
        return look.anchor_of(moved.left, moved.top)

    def quit(self):
        self.s.quit_from_tray()
        self.assertEqual(self.nopi.wait(15), 0)
        self.s.wait_no_window(cls=e2e.MASCOT_CLASS)

    def short_hold(self, share, lock):
        sits = j.Look(1)
        her = self.launch_held(share, lock, 1.0)
        self.assertEqual((her.width, her.height), sits.size, "she comes up as the file says")
        self.assertEqual((her.left, her.top), sits.place_at(HOME))
        anchor = self.drag_by(sits, -80, -30)
        j.wait_until("the drag on disk", lambda: self.s.ini_bytes() == (USERS % anchor).encode(), 15)
        self.quit()

    def test_a_short_hold_sharing_nothing_is_waited_for(self):
        self.short_hold("", False)

    def test_a_short_lock_is_waited_for(self):
        # Wine reads through a lock, which Windows refuses; she asks for
        # herself, so that both go the same way.
        self.short_hold("rwd", True)

    def test_a_long_hold_costs_no_setting(self):
        kneels, sits = j.Look(0), j.Look(1)
        her = self.launch_held("", False, None)
        self.assertEqual((her.width, her.height), kneels.size, "held past her wait: the defaults meanwhile")
        anchor = self.drag_by(kneels, -100, -50)
        time.sleep(1.5)
        self.assertEqual(self.s.ini_bytes(), (USERS % HOME).encode(), "nothing written before it is read")
        self.s.release_file()
        # Once it can be read she takes her model, and keeps the home the
        # user gave her meanwhile.
        her = j.wait_until("her own model", lambda: (
            lambda w: w if w and w.visible and (w.width, w.height) == sits.size else None)(j.mascot(self.s)), 15)
        self.assertEqual(sits.anchor_of(her.left, her.top), anchor)
        j.wait_until("the drag on disk", lambda: self.s.ini_bytes() == (USERS % anchor).encode(), 15)
        self.quit()
        self.assertEqual(self.s.ini_bytes(), (USERS % anchor).encode())
        self.assertEqual(sorted(os.listdir(self.s.app_dir)), ["Nopi.exe", "Nopi.ini"])


if __name__ == "__main__":
    e2e.main()
