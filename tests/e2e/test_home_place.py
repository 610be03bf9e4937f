"""One home for an anchor: at 150 % and under a window manager that keeps
the windows it maps on the screen, she stands at the same place for her
anchor every time (at start, in and after Options, back from a window and
from behind a fullscreen program, at the next start), and a Save that did
not move her writes Nopi.ini again with the same bytes. At 150 % her home
at the screen's bottom edge keeps her whole above it, as at 100 %.

Whole on every monitor: with a second monitor, shorter, right of the
primary, a drop near its bottom edge gives her home where her feet were
dropped and keeps her whole on it, there and whenever she goes home
again; on the primary the same.
"""

import os

import nopi_e2e as e2e
import journey as j

PRIMARY = (0, 0, 1280, 1024)
RIGHT = (1280, 0, 1024, 768)


def settings(model, snap, anchor):
    return {"NopiModel": model, "ClothColor": j.DEFAULT_CLOTH_COLOUR, "VoiceDist": 0, "AwayTime": 5,
            "Snap": snap, "WinX": anchor[0], "WinY": anchor[1]}


def place(session):
    w = j.mascot(session)
    return (w.left, w.top)


class SamePlace:
    """A home at the bottom edge of the screen: the same place for it every
    time, and the same bytes in the file."""

    MODEL, ANCHOR, DPI = 0, (600, 1013), 96

    def expected(self):
        w, h = e2e.MODELS[self.MODEL]["size"]
        ax, ay = (e2e.scaled(v, self.DPI) for v in e2e.MODELS[self.MODEL]["anchor_offset"])
        w, h = e2e.scaled(w, self.DPI), e2e.scaled(h, self.DPI)
        top = self.ANCHOR[1] - h + ay
        if self.DPI != 96:
            top = min(top, 1024 - h)   # whole above the screen's edge
        return (self.ANCHOR[0] - ax, top)

    def test_the_same_place_every_time(self):
        self.s.write_ini(settings(self.MODEL, 1, self.ANCHOR))
        written = self.s.ini_bytes()
        home = self.expected()
        # Left in front: on the busy desktop Notepad, given the focus back,
        # would seat her.
        nopi = self.s.launch(hand_back=False)
        self.s.wait_mascot()

        def at_home(what):
            # A window manager's last word on a window it maps comes a moment
            # after the map: long enough for it, and for her answer to it.
            e2e.time.sleep(1.0)
            self.assertEqual(place(self.s), home, what)

        at_home("at start")
        with self.subTest("Options, Cancel"):
            dialog, _ = j.open_options(self.s)
            at_home("while Options is open")
            j.press_and_wait_closed(self.s, dialog, j.CANCEL)
            at_home("after Cancel")
        with self.subTest("Options, Save without a move"):
            dialog, _ = j.open_options(self.s)
            at_home("while Options is open")
            before = os.stat(self.s.ini_path).st_mtime_ns
            j.press_and_wait_closed(self.s, dialog, j.SAVE)
            e2e.wait_for("Nopi.ini written", lambda: os.stat(self.s.ini_path).st_mtime_ns != before, 10)
            self.assertEqual(self.s.ini_bytes(), written, "not a byte of Nopi.ini changes")
            at_home("after Save")
        with self.subTest("seated, then home again"):
            w = j.open_other_window(self.s, 300, 400, 400, 300, "Seat")
            j.wait_until("her seated", lambda: place(self.s) != home, 10)
            self.s.place_window(w.hwnd, 300, 20)   # too high to sit on
            j.wait_mascot_at(self.s, *home)
            at_home("home from a window too high")
            self.s.close_window(w.hwnd)
        with self.subTest("behind a fullscreen program and back"):
            game = j.FullscreenProgram(self.s, 640, 512)
            e2e.wait_for("her hidden", lambda: not j.mascot(self.s).visible, 2.0, interval=0.02)
            game.close()
            e2e.wait_for("her back", lambda: j.mascot(self.s).visible, 5.0, interval=0.02)
            at_home("back in sight")
        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)
        with self.subTest("the next start"):
            nopi = self.s.launch(hand_back=False)
            self.s.wait_mascot()
            at_home("started again")
            self.s.quit_from_tray()
            self.assertEqual(nopi.wait(15), 0)
        self.assertEqual(self.s.ini_bytes(), written, "not a byte of Nopi.ini changes")


class At150(SamePlace, e2e.TestCase):
    DPI = 144
    SESSION_OPTIONS = {"screen": e2e.Screen(dpi=144)}


class At150Busy(SamePlace, e2e.TestCase):
    DPI = 144
    SESSION_OPTIONS = {"screen": e2e.Screen(dpi=144), "busy": True}


class SittingAt100Busy(SamePlace, e2e.TestCase):
    """At 100 % her legs reach 16 px past the screen's edge, as they always
    did; openbox pushed her up whenever it mapped her."""

    MODEL = 1
    SESSION_OPTIONS = {"busy": True}


class WholeOnEveryMonitor(e2e.TestCase):
    def test_a_drop_near_a_bottom_edge(self):
        look = j.Look(0)
        w, h = look.size
        for busy in (False, True):
            with self.subTest(busy=busy), e2e.NopiSession(name="whole-busy" if busy else "whole", busy=busy,
                                                          screen=e2e.Screen([PRIMARY, RIGHT])) as s:
                for name, start, bottom in (("right", (1700, 600), 768), ("primary", (600, 700), 1024)):
                    s.write_ini(settings(0, 0, start))
                    nopi = s.launch()
                    her = s.wait_mascot()
                    # Held by her middle and let go with the pointer at the
                    # display's bottom edge (past it on the busy desktop,
                    # whose manager lets the pointer below a shorter monitor).
                    grip = (her.left + 60, her.top + 65)
                    s.drag(grip[0], grip[1], grip[0] - 60, bottom + 30)
                    ini = e2e.wait_for("her new home saved", lambda: (
                        lambda d: d if d and d.get("WinY") != str(start[1]) else None)(s.ini()), 10)
                    anchor = (int(ini["WinX"]), int(ini["WinY"]))
                    self.assertGreater(anchor[1] + look.anchor_offset[1], bottom,
                                       "%s: the drop hung off the display" % name)
                    kept = (anchor[0] - look.anchor_offset[0], bottom - h)
                    j.wait_mascot_at(s, *kept)
                    s.quit_from_tray()
                    self.assertEqual(nopi.wait(15), 0)

                    # Home again from a window, and at the next start.
                    ini["Snap"] = "1"
                    s.write_ini(ini)
                    nopi = s.launch(hand_back=False)
                    s.wait_mascot()
                    j.wait_mascot_at(s, *kept)
                    other = j.open_other_window(s, 300, 400, 400, 300, "Seat " + name)
                    j.wait_until("her seated", lambda: place(s) != kept, 10)
                    s.place_window(other.hwnd, 300, 20)
                    j.wait_mascot_at(s, *kept)
                    self.assertEqual(j.mascot(s).bottom, bottom, "%s: whole on it" % name)
                    s.close_window(other.hwnd)
                    s.quit_from_tray()
                    self.assertEqual(nopi.wait(15), 0)


if __name__ == "__main__":
    e2e.main()
