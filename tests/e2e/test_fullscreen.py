"""Out of the way of a fullscreen program: a window that covers the whole
screen comes to the front (as a game, a video or a slide show puts one
up); within a second she is hidden, and she stays silent while it is
there, though her next words come due meanwhile; it is closed, and she is
back at her place and says what she held back. An alarm that comes due
behind it rings all the same. On a plain desktop and a busy one: a program
of its own that ends, leaving nothing in front after it on the plain one,
has her back all the same; and started while one is in front, she stays
hidden, quiet and out of the foreground until it is gone.

Under Wine the shell never reports a fullscreen program
(SHQueryUserNotificationState answers "accepts notifications" always), so
this is the rule's other half: the window's rectangle against her monitor.
"""

import time

import nopi_e2e as e2e
import journey as j

# Short talk distance: 10 to 15 s between clips, plus her activity.
HELD_FOR = 20.0


class Fullscreen(e2e.TestCase):
    def test_hidden_and_silent_then_back(self):
        self.s.write_ini({"NopiModel": 0, "ClothColor": j.DEFAULT_CLOTH_COLOUR, "VoiceDist": 0, "AwayTime": 5,
                          "Snap": 0, "WinX": 600, "WinY": 1000})
        nopi = self.s.launch()
        her = self.s.wait_mascot()
        place = her.rect
        # Her greeting first, heard to its end.
        greeting = self.s.wait_sound(timeout=15)
        e2e.wait_for("the greeting over", lambda: self.s.sound_events(time.time() - 0.4) == [], 10)

        shown = time.time()
        game = self.s.fullscreen(640, 512)
        self.assertEqual(game.rect, (0, 0, 1280, 1024))
        e2e.wait_for("her hidden", lambda: not j.mascot(self.s).visible, 1.0, interval=0.02)
        hidden_after = time.time() - shown
        print("hidden %.2f s after the fullscreen window came to the front" % hidden_after)

        time.sleep(max(0.0, shown + HELD_FOR - time.time()))
        self.assertEqual(self.s.sound_events(shown), [], "silent behind the fullscreen window")
        self.assertFalse(j.mascot(self.s).visible)
        self.assertGreater(shown + HELD_FOR - greeting, 16.0, "her next clip came due meanwhile")

        closed = time.time()
        self.s.close_window(game.hwnd)
        back = e2e.wait_for("her back", lambda: (lambda w: w if w.visible else None)(j.mascot(self.s)), 2.0,
                            interval=0.02)
        self.assertEqual(back.rect, place, "at her place")
        self.assertNotEqual(self.s.foreground(), back.hwnd, "back without taking the keyboard")
        heard = self.s.wait_sound(since=closed, timeout=5)
        print("she spoke %.2f s after the fullscreen window closed" % (heard - closed))
        self.assertGreater(heard - closed, 0.8, "a second after she is back")

        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)

    def test_an_alarm_still_rings(self):
        # Her clock ahead of the machine's, to the 40th second of a minute
        # when she starts, so that the alarm set for her next minute rings
        # some 15 s later (as in journey 5).
        offset = (40 - int(time.time()) % 60) % 60
        env = j.clock_ahead(offset)
        if env is None:
            self.skipTest("libfaketime is not installed")
        nopi = self.s.launch(env)
        self.s.wait_mascot()
        self.s.wait_sound(timeout=15)
        ahead_at = (int(time.time()) + offset) // 60 * 60 + 60
        dialog, _ = j.open_alert(self.s)
        j.type_into_picker(self.s, dialog, time.localtime(ahead_at))
        j.press_and_wait_closed(self.s, dialog, j.SET_ALERT)

        game = self.s.fullscreen(640, 512)
        e2e.wait_for("her hidden", lambda: not j.mascot(self.s).visible, 1.0, interval=0.02)
        rings_at = ahead_at + 1 - offset
        heard = self.s.wait_sound(since=rings_at - 0.2, timeout=rings_at - time.time() + 10)
        print("the alarm was heard %.2f s after its time, she out of sight" % (heard - rings_at))
        self.assertFalse(j.mascot(self.s).visible, "it rings without showing her")
        self.s.close_window(game.hwnd)
        self.s.open_tray_menu()
        self.s.choose("Stop Alert")
        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)


class FullscreenOnAnotherMonitor(e2e.TestCase):
    """A video filling the monitor beside hers leaves her in sight; the same
    on hers hides her."""

    SESSION_OPTIONS = {"screen": e2e.Screen([(0, 0, 1280, 1024), (-1024, 0, 1024, 768)])}

    def test_only_her_monitor_counts(self):
        self.s.write_ini({"NopiModel": 0, "ClothColor": j.DEFAULT_CLOTH_COLOUR, "VoiceDist": 0, "AwayTime": 5,
                          "Snap": 0, "WinX": 600, "WinY": 1000})
        nopi = self.s.launch()
        self.s.wait_mascot()
        video = self.s.fullscreen(-512, 384)
        self.assertEqual(video.rect, (-1024, 0, 0, 768))
        # She looks a few times a second: a second is several looks.
        time.sleep(1.0)
        self.assertTrue(j.mascot(self.s).visible, "in sight beside a video on the other monitor")
        self.s.close_window(video.hwnd)
        game = self.s.fullscreen(640, 512)
        e2e.wait_for("her hidden", lambda: not j.mascot(self.s).visible, 1.0, interval=0.02)
        self.s.close_window(game.hwnd)
        e2e.wait_for("her back", lambda: j.mascot(self.s).visible, 2.0, interval=0.02)
        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)


class GoneOntoNothing:
    """The same on a plain and on a busy desktop."""

    def start_at(self, place):
        self.s.write_ini({"NopiModel": 0, "ClothColor": j.DEFAULT_CLOTH_COLOUR, "VoiceDist": 0, "AwayTime": 5,
                          "Snap": 0, "WinX": place[0], "WinY": place[1]})

    def wait_back(self, since, timeout=2.0):
        her = e2e.wait_for("her back", lambda: (lambda w: w if w.visible else None)(j.mascot(self.s)), timeout,
                           interval=0.02)
        print("back %.2f s after the fullscreen window went" % (time.time() - since))
        return her

    def test_back_when_it_ends_onto_nothing(self):
        self.start_at((600, 1000))
        nopi = self.s.launch()
        place = self.s.wait_mascot().rect
        game = j.FullscreenProgram(self.s, 640, 512)
        e2e.wait_for("her hidden", lambda: not j.mascot(self.s).visible, 2.0, interval=0.02)
        ended = time.time()
        game.end()
        if not self.s.busy:
            self.assertEqual(self.s.foreground(), 0, "nothing in front after it")
        back = self.wait_back(ended)
        self.assertEqual(back.rect, place, "at her place")
        self.assertNotEqual(self.s.foreground(), back.hwnd, "back without taking the keyboard")
        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)

    def test_started_behind_it_she_waits_unseen(self):
        self.start_at((600, 1000))
        holder = j.tray_held_up(self.s) if self.s.busy else None
        game = j.FullscreenProgram(self.s, 640, 512)
        self.s.wait_in_front(game.window)
        started = time.time()
        nopi = self.s.launch(hand_back=False)
        # Up, with her tray icon, but out of sight and out of the way.
        her = self.s.wait_window(cls=e2e.MASCOT_CLASS, exstyle=e2e.WS_EX_LAYERED, timeout=15)
        e2e.wait_for("her tray icon", self.s.tray_icons, 15)
        while time.time() < started + 4.0:
            self.assertFalse(self.s.window(her.hwnd).visible, "not shown over it")
            self.assertEqual(self.s.foreground(), game.window.hwnd, "the foreground left to it")
            time.sleep(0.1)
        self.assertEqual(self.s.sound_events(started), [], "no greeting over it")
        closed = time.time()
        game.close()
        back = self.wait_back(closed)
        self.assertEqual((back.left, back.top), j.Look(0).place_at((600, 1000)), "at her place")
        self.assertNotEqual(self.s.foreground(), back.hwnd, "back without taking the keyboard")
        heard = self.s.wait_sound(since=closed, timeout=5)
        print("she greeted %.2f s after the fullscreen window closed" % (heard - closed))
        self.assertGreater(heard - closed, 0.8, "a second after she is back")
        if holder:
            self.s.close_window(holder.hwnd)
            e2e.wait_for("her icon alone", lambda: len(self.s.tray_icons()) == 1, 15)
        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)


class Gone(GoneOntoNothing, e2e.TestCase):
    pass


class GoneOnABusyDesktop(GoneOntoNothing, e2e.TestCase):
    SESSION_OPTIONS = {"busy": True}


if __name__ == "__main__":
    e2e.main()
