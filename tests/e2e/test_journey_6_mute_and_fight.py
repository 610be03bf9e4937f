"""Journey 6, mute and fight: the check marks of "Mute Nopi" and "Fight
Mode" in her tray menu and in her short menu stay in step, whichever menu
the user chooses them from, through an alarm's set and stop; and once muted
she is silent after the clip she was saying ends."""

import time

import nopi_e2e as e2e
import journey as j

# Her next clip after the greeting would start 10 to 15 s after its talk
# time, plus a little for the user's activity; muted, none may come.
QUIET_FOR = 17.0


def marks(items):
    return {i.text: i.checked for i in items if i.text in ("Mute Nopi", "Fight Mode")}


class MuteAndFight(e2e.TestCase):
    def both_menus(self):
        """The two check marks as each menu shows them."""
        tray = marks(self.s.open_tray_menu())
        self.s.close_menu()
        mascot = marks(self.s.open_mascot_menu())
        self.s.close_menu()
        return tray, mascot

    def choose(self, where, item):
        if where == "tray":
            self.s.open_tray_menu()
        else:
            self.s.open_mascot_menu()
        self.s.choose(item)
        j.wait_until("the menu to close", lambda: not self.s.menus(), 15)

    def assert_marks(self, mute, fight, when):
        tray, mascot = self.both_menus()
        want = {"Mute Nopi": mute, "Fight Mode": fight}
        self.assertEqual(tray, want, "tray menu " + when)
        self.assertEqual(mascot, want, "her menu " + when)

    def test_marks_in_step_and_silence_while_muted(self):
        nopi = self.s.launch()
        self.s.wait_mascot()
        greeting = self.s.wait_sound(timeout=15)

        # Muted from her own menu while she greets.
        self.choose("mascot", "Mute Nopi")
        muted_at = time.time()
        self.assert_marks(True, False, "after muting")
        self.choose("tray", "Fight Mode")
        self.assert_marks(True, True, "after Fight Mode")

        ahead = time.localtime(time.time() + 120)
        dialog, _ = j.open_alert(self.s)
        j.type_into_picker(self.s, dialog, ahead)
        j.press_and_wait_closed(self.s, dialog, j.SET_ALERT)
        self.assert_marks(True, True, "after the alert was set")

        with self.subTest("muted, she is silent after the greeting"):
            time.sleep(max(0.0, greeting + QUIET_FOR - time.time()))
            heard = j.bursts(self.s.sound_events())
            print("sound heard: %s; muted %.2f s after the greeting began" % (
                ", ".join("%.2f..%.2f s" % (a - greeting, b - greeting) for a, b in heard),
                muted_at - greeting))
            self.assertEqual(len(heard), 1, "only the greeting was heard")
            self.assertLess(heard[0][1] - heard[0][0], 3.0, "the greeting, said to its end")

        # "Stop Alert" rebuilds both menus: the marks come back as they were.
        self.choose("tray", "Stop Alert")
        self.assertEqual([i.text for i in self.s.open_tray_menu()][3], "Set Alert")
        self.s.close_menu()
        self.assert_marks(True, True, "after the alert was stopped")

        self.choose("tray", "Mute Nopi")
        self.assert_marks(False, True, "after unmuting")
        self.choose("mascot", "Fight Mode")
        self.assert_marks(False, False, "after Fight Mode off")

        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)


if __name__ == "__main__":
    e2e.main()
