"""Journey 5, alarm: the user mutes her and sets an alert one minute ahead
in the Alert dialog, typing the time into the picker; her tray menu then
shows "Stop Alert" and the alert's time, her own short menu stays as it
was; at the time she rings, heard although muted; "Stop Alert", chosen in
a menu that stayed open past her next clip's time, ends it and clears the
alert, and nothing more is said.

Her clock runs ahead of the machine's (libfaketime), to the 40th second of
a minute when she starts, so that the alarm rings some 15 s after it was
set instead of up to a minute later.
"""

import time

import nopi_e2e as e2e
import journey as j

AT_SECOND = 40
# While ringing she pauses 2 to 3 s between clips (and the few ms that
# input adds); stopped and muted, none may start in this long.
PAUSE_MAX = 3.5
QUIET_FOR = 7.0


class Alarm(e2e.TestCase):
    def test_alert_set_rung_and_stopped(self):
        offset = (AT_SECOND - int(time.time()) % 60) % 60
        env = j.clock_ahead(offset)
        if env is None:
            self.skipTest("libfaketime is not installed")
        nopi = self.s.launch(env)
        self.s.wait_mascot()
        greeting = self.s.wait_sound(timeout=15)
        self.s.open_tray_menu()
        self.s.choose("Mute Nopi")

        # One minute ahead on her clock: the start of her next minute.
        ahead_at = (int(time.time()) + offset) // 60 * 60 + 60
        ahead = time.localtime(ahead_at)
        dialog, controls = j.open_alert(self.s)
        j.type_into_picker(self.s, dialog, ahead)
        j.press_and_wait_closed(self.s, dialog, j.SET_ALERT)
        set_at = time.time()
        self.assertLess(set_at + offset, ahead_at, "set before the minute was over")

        with self.subTest("the menus show the alert"):
            items = [i.text for i in self.s.open_tray_menu() if not i.separator]
            self.assertEqual(items, ["Mute Nopi", "Fight Mode", "Stop Alert", j.alert_item(ahead),
                                     "Options", "About", "Quit"])
            self.s.close_menu()
            self.assertEqual([i.text for i in self.s.open_mascot_menu()], ["Mute Nopi", "Fight Mode"])
            self.s.close_menu()

        with self.subTest("at the time she rings, muted as she is"):
            # The first pass whose date is later than the alert, in the
            # machine's time.
            rings_at = ahead_at + 1 - offset
            self.assertEqual(self.s.sound_events(max(set_at, greeting + 3.0)), [], "silent while muted")
            heard = self.s.wait_sound(since=rings_at - 0.2, timeout=rings_at - time.time() + 10)
            print("the alarm was heard %.2f s after its time" % (heard - rings_at))
            # A second clip follows after a pause of 2 to 3 s.
            time.sleep(max(0.0, heard + 6.0 - time.time()))
            clips = j.bursts(self.s.sound_events(rings_at - 0.2))
            self.assertGreaterEqual(len(clips), 2, clips)

        with self.subTest("Stop Alert ends it, though her next clip fell due while the menu was open"):
            # The menu opens in the pause after a clip and stays open past
            # the next one's time; no pass runs meanwhile. A clip that began
            # before the choice is heard before it: the sound reaches the
            # log some tenths of a second late, the choice comes seconds
            # after the pause began.
            began = self.s.wait_sound(since=time.time(), timeout=10)
            ended = j.wait_until("the clip to end", lambda: (
                lambda b: b[-1][1] if b and time.time() - b[-1][1] > 0.4 else None)(
                    j.bursts(self.s.sound_events(began))), 10)
            self.s.open_tray_menu()
            time.sleep(max(0.0, ended + PAUSE_MAX - time.time()))
            chose = time.time()
            self.s.choose("Stop Alert")
            items = [i.text for i in self.s.open_tray_menu()]
            self.assertEqual(items, ["Mute Nopi", "Fight Mode", "", "Set Alert", "Options", "About", "",
                                     "Quit"])
            self.assertTrue(items and self.s.menus()[0][1][0].checked, "still muted")
            self.s.close_menu()
            time.sleep(max(0.0, chose + QUIET_FOR - time.time()))
            late = [b for b in j.bursts(self.s.sound_events(ended + 0.3)) if b[0] > chose]
            self.assertEqual(late, [], "a clip began after the alarm was stopped")

        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)


if __name__ == "__main__":
    e2e.main()
