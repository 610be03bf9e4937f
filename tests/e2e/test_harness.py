"""The harness itself: what the e2e tests rely on, shown on a plain window
of the probe's and a tone, without Nopi."""

import glob
import os
import time

import nopi_e2e as e2e


def desktops_of(prefix):
    """The process ids of the Wine prefix's desktop (its explorer)."""
    found = []
    for path in glob.glob("/proc/[0-9]*/environ"):
        pid = path.split("/")[2]
        try:
            with open(path, "rb") as f:
                if ("WINEPREFIX=%s" % prefix).encode() + b"\0" not in f.read():
                    continue
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if b"explorer.exe" in f.read():
                    found.append(int(pid))
        except OSError:
            pass
    return sorted(found)


class Harness(e2e.TestCase):
    def test_windows_input_and_pixels(self):
        w = self.s.open_window(100, 120, 300, 200, "Harness window")
        self.assertEqual(w.rect, (100, 120, 400, 320))
        self.assertTrue(w.visible)
        self.assertEqual(self.s.foreground(), w.hwnd)

        moved = self.s.place_window(w.hwnd, 220, 160)
        self.assertEqual((moved.left, moved.top, moved.width, moved.height), (220, 160, 300, 200))

        # What Wine reads and what X shows (through the compositor) agree on
        # the window's white client area and the grey desktop beside it.
        width, height, rgb = self.s.screen_rgb()
        for x, y in [moved.center, (50, 600)]:
            i = (y * width + x) * 3
            self.assertEqual(self.s.pixel(x, y), tuple(rgb[i:i + 3]), (x, y))
        self.assertEqual(self.s.pixel(*moved.center), (255, 255, 255))

        # Input through SendInput counts as the user's.
        before = self.s.idle()[1]
        self.s.move(10, 10)
        self.s.move(30, 40)
        self.assertEqual(self.s.pointer(), (30, 40))
        self.assertGreater(self.s.idle()[1], before)

        big = self.s.show_window(w.hwnd, "max")
        self.assertTrue(big.zoomed)
        self.assertGreaterEqual(big.width, self.s.screen_size()[0])

        self.s.close_window(w.hwnd)
        self.assertIsNone(self.s.window(w.hwnd))

    def test_sound_is_heard_when_it_plays(self):
        self.assertEqual(self.s.sound_peak(), 0)
        started = time.time()
        self.s.probe.call("tone", 500)
        ended = time.time()
        heard = self.s.sound_events(started)
        self.assertGreater(max(p for _, p in heard), 10000)
        # Noted by the card as it played it, by its own clock: in the log
        # when the call that waited for its end returns, each 10 ms stamped
        # no later than that, and half a second of tone about fifty of
        # them (Wine lets the device go before the last few milliseconds),
        # which took about half a second to play.
        self.assertLessEqual(heard[-1][0] + 0.01, ended)
        self.assertAlmostEqual(len(heard), 50, delta=3)
        self.assertGreater(heard[-1][0] - heard[0][0], 0.45)

    def test_a_start_that_wine_loses_is_made_again(self):
        # Stand-ins for a Windows program: the first start ends as Wine ends
        # a start it lost (its message, status 1), the next one is the
        # program's own; a program that fails otherwise is not started again.
        once = os.path.join(self.s.dir, "started-once")
        lost = ('if [ ! -e "$1" ]; then : > "$1"; echo "err:virtual:virtual_alloc_first_teb wine: %s: '
                'c0000018" >&2; exit 1; fi; exit 7' % e2e.winesession.LOST_START)
        cases = [
            # What the program does, and the exit code its process gives.
            ("lost once, then the program's own", lost, 7),
            ("a failure of the program's own", "echo 'err:module:import_dll failed' >&2; exit 1", 1),
        ]
        for name, script, code in cases:
            with self.subTest(name):
                p = self.s.start_wine(["sh", "-c", script, "sh", once], "stand-in.log", tally=False)
                self.assertEqual(p.wait(30), code)
                self.assertEqual(p.poll(), code)

    def test_a_wine_test_program_finds_its_wine_up(self):
        # A Wine test program's session brings its Wine up first, checked
        # for a start that Wine lost, and the program then finds it up:
        # Wine closes a desktop that nothing uses a second later, and a
        # program that started it again would be unchecked.
        with e2e.winesession.Session(name="booted") as s:
            s.boot_wine()
            booted = desktops_of(s.prefix)
            self.assertEqual(len(booted), 1, "the desktop up after the boot")
            time.sleep(2.0)   # a loaded machine's pause before the program starts
            s.wine([os.path.join(e2e.winesession.win_dir(), "probe.exe"), "windows"], check=True)
            self.assertEqual(desktops_of(s.prefix), booted, "the program on the same desktop")

    def test_sessions_are_apart(self):
        with e2e.NopiSession(name="other") as other:
            self.assertNotEqual(other.display.name, self.s.display.name)
            self.assertNotEqual(other.prefix, self.s.prefix)
            w = other.open_window(10, 10, 200, 100, "Only there")
            self.assertEqual(other.foreground(), w.hwnd)
            self.assertEqual(self.s.windows(title="Only there"), [])


class UnderAWindowManager(e2e.TestCase):
    """What Wine does with a move under a window manager, which her drag
    relies on: it asks the manager to move the window, names the button to
    follow from the queue's key state, and when the X server already has
    that button up it returns without calling the move off. A release that
    reaches the X server after the program judged the press and before
    Wine asks the manager therefore leaves the window on the pointer until
    the next click: Wine's to mend, not hers (she asks for no move once
    she knows the press is over)."""

    SESSION_OPTIONS = {"busy": True}

    def test_a_move_asked_for_after_the_release_follows_the_pointer(self):
        self.s.start_wine(["wine", os.path.join(e2e.winesession.win_dir(), "probe.exe"), "latemove",
                           "200", "200", "300", "200", "Late mover", "400"], "late-mover.log",
                          stdout=e2e.subprocess.DEVNULL)
        w = self.s.wait_window(title="Late mover", visible=True, timeout=30)
        # Not focused by a click, which would start a late move of its own.
        shown = e2e.wait_for("it shown on the display", lambda: self.s.x_shown(w), 15)
        # Released long before the window asks for its move.
        self.s.click(w.center[0], w.center[1] + 40, held=0.05)
        time.sleep(1.0)
        self.s.move(w.center[0] + 150, w.center[1] + 120)
        moved = e2e.wait_for("the window on the pointer", lambda: (
            lambda r: r if r and r[:2] != shown[:2] else None)(self.s.x_shown(w)), 10)
        # With the pointer, give or take the manager's resistance at edges.
        self.assertEqual(moved[0] - shown[0], 150)
        self.assertGreater(moved[1] - shown[1], 60)
        self.assertTrue(self.s.x_pointer.grabbed(), "the manager holds the pointer for its move")
        # The next click ends it.
        self.s.click(w.center[0] + 150, w.center[1] + 120)
        e2e.wait_for("the manager's move over", lambda: not self.s.x_pointer.grabbed(), 10)


if __name__ == "__main__":
    e2e.main()
