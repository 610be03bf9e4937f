"""The Alert dialog, driven from the tray menu: a moment not in the future is
refused, one minute ahead is taken and shows in the menu, "No Alert" clears
it, and the close box and Escape change nothing."""

import time

import journey as j
import nopi_e2e as e2e
from journey import NO_ALERT, PICKER, SET_ALERT


class Alert(e2e.TestCase):
    def open_dialog(self, item):
        return j.open_alert(self.s, item)

    def picker(self, control):
        return j.picker(self.s, control)

    def test_set_refused_then_taken_then_cleared(self):
        nopi = self.s.launch()
        self.s.wait_mascot()
        # Near the end of a minute, or of an hour (the minute field wraps
        # without carrying), the press could come too late; start early.
        while time.localtime().tm_sec > 45 or time.localtime().tm_min == 59:
            time.sleep(1)

        dialog, controls = self.open_dialog("Set Alert")
        self.assertEqual(dialog.client, (200, 66))
        self.assertEqual([controls[i].text for i in (SET_ALERT, NO_ALERT)], ["Set Alert", "No Alert"])
        now = time.localtime()
        shown = self.picker(controls[PICKER])
        self.assertEqual((shown["hour"], shown["minute"], shown["second"]), (now.tm_hour, now.tm_min, 0),
                         "the current minute with 0 seconds")
        self.assertEqual(shown["text"], "Time: %02d:%02d Date: %02d.%02d.%02d" % (
            now.tm_hour, now.tm_min, now.tm_mday, now.tm_mon, now.tm_year % 100))

        with self.subTest("the untouched minute lies behind now and is refused"):
            self.s.click(*controls[SET_ALERT].center)
            time.sleep(1.0)
            self.assertTrue(self.s.window(dialog.hwnd).visible, "the dialog stays open")

        with self.subTest("one minute ahead is taken"):
            # A click on the leading text focuses the picker without a field;
            # then the hours, the minutes, and one minute up.
            p = controls[PICKER]
            self.s.click(p.left + 12, p.center[1])
            self.s.keys("right", "right", "up")
            ahead = e2e.wait_for("the picker one minute ahead", lambda: (
                lambda v: v if v["minute"] == (now.tm_min + 1) % 60 else None)(self.picker(p)), 5)
            self.s.click(*controls[SET_ALERT].center)
            e2e.wait_for("the dialog to close", lambda: self.s.window(dialog.hwnd) is None, 5)
            items = [i.text for i in self.s.open_tray_menu()]
            want = "> %02d:%02d %02d.%02d.%02d" % (ahead["hour"], ahead["minute"], ahead["day"],
                                                   ahead["month"], ahead["year"] % 100)
            self.assertEqual(items[3:5], ["Stop Alert", want])
            self.assertEqual(len(items), 9)

        with self.subTest("the time item opens the dialog on the pending alarm"):
            self.s.choose(want)
            dialog, controls = self.open_dialog_from_menu()
            shown = self.picker(controls[PICKER])
            self.assertEqual((shown["hour"], shown["minute"]), (ahead["hour"], ahead["minute"]))

        with self.subTest("No Alert clears it"):
            self.s.click(*controls[NO_ALERT].center)
            e2e.wait_for("the dialog to close", lambda: self.s.window(dialog.hwnd) is None, 5)
            items = [i.text for i in self.s.open_tray_menu()]
            self.assertEqual(items[3], "Set Alert")
            self.assertEqual(len(items), 8)
            self.s.close_menu()

        with self.subTest("the close box changes nothing"):
            dialog, controls = self.open_dialog("Set Alert")
            self.s.close_window(dialog.hwnd)
            e2e.wait_for("the dialog to close", lambda: self.s.window(dialog.hwnd) is None, 5)
            self.assertEqual(len(self.s.open_tray_menu()), 8)
            self.s.close_menu()

        with self.subTest("Escape is a close request, and changes nothing either"):
            dialog, controls = self.open_dialog("Set Alert")
            self.s.click(*controls[PICKER].center)   # the keyboard in the picker, as a user leaves it
            self.s.keys("escape")
            e2e.wait_for("the dialog to close", lambda: self.s.window(dialog.hwnd) is None, 5)
            self.assertEqual(len(self.s.open_tray_menu()), 8)
            self.s.close_menu()

        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)

    def open_dialog_from_menu(self):
        dialog = self.s.wait_window(cls=e2e.MASCOT_CLASS, title="Nopi Alert", visible=True)
        return dialog, j.controls(self.s, dialog)


if __name__ == "__main__":
    e2e.main()
