"""Journey 5, alarm: the user sets an alert one minute ahead in the Alert
dialog, typing the time into the picker; her tray menu then shows "Stop
Alert" and the alert's time, her own short menu stays as it was, and "Stop
Alert" clears it."""

import time

import nopi_e2e as e2e
import journey as j


class Alarm(e2e.TestCase):
    def test_set_and_stop_an_alert(self):
        nopi = self.s.launch()
        self.s.wait_mascot()
        # The alert must lie ahead when "Set Alert" is pressed: not in the
        # last seconds of a minute.
        while time.localtime().tm_sec > 45:
            time.sleep(0.5)
        ahead = time.localtime(time.time() + 60)

        dialog, controls = j.open_alert(self.s)
        j.type_into_picker(self.s, dialog, ahead)
        j.press_and_wait_closed(self.s, dialog, j.SET_ALERT)

        with self.subTest("the menus show the alert"):
            items = [i.text for i in self.s.open_tray_menu() if not i.separator]
            self.assertEqual(items, ["Mute Nopi", "Fight Mode", "Stop Alert", j.alert_item(ahead),
                                     "Options", "About", "Quit"])
            self.s.keys("escape")
            j.wait_until("the menu to close", lambda: not self.s.menus(), 15)
            her = j.mascot(self.s)
            self.s.press(*her.center, button="right")
            short = [i.text for i in self.s.wait_menu()]
            self.s.release(*her.center, button="right")
            self.assertEqual(short, ["Mute Nopi", "Fight Mode"])
            self.s.keys("escape")
            j.wait_until("the menu to close", lambda: not self.s.menus(), 15)

        with self.subTest("Stop Alert clears it"):
            self.s.open_tray_menu()
            self.s.choose("Stop Alert")
            j.wait_until("the menu to close", lambda: not self.s.menus(), 15)
            items = [i.text for i in self.s.open_tray_menu()]
            self.assertEqual(items, ["Mute Nopi", "Fight Mode", "", "Set Alert", "Options", "About", "",
                                     "Quit"])
            self.s.keys("escape")
            j.wait_until("the menu to close", lambda: not self.s.menus(), 15)

        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)


if __name__ == "__main__":
    e2e.main()
