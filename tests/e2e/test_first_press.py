"""Her first press always counts, on a desktop like a user's: openbox
manages the windows and Notepad has the focus. Whoever was in front, the
first drag moves her and writes Nopi.ini, and the keyboard goes back to
the window the user was in; a short click never leaves her on the pointer;
and after a long drag her tray icon answers at once."""

import time

import nopi_e2e as e2e
import journey as j

# After a drag of this many seconds, and the bound within which her tray
# menu must then open: generous for a loaded machine, where it takes some
# 0.05 s; drained one event a pass, the moves of the drag took over a second.
LONG_DRAG_S = 6.0
TRAY_ANSWER_S = 0.5


def notepad_text(session):
    edit = next(c for c in session.controls(session.other.hwnd) if c.cls.lower() == "edit")
    return edit.text


class FirstPress(e2e.TestCase):
    SESSION_OPTIONS = {"busy": True}

    def drag_her(self, look, by):
        her = j.mascot(self.s)
        grip = (her.left + 40, her.top + 50)
        self.s.drag(grip[0], grip[1], grip[0] + by[0], grip[1] + by[1], steps=10, step_ms=30)
        moved = j.wait_mascot_at(self.s, her.left + by[0], her.top + by[1], timeout=15)
        anchor = look.anchor_of(moved.left, moved.top)
        j.wait_until("Nopi.ini with her new home", lambda: (
            lambda ini: ini and (int(ini["WinX"]), int(ini["WinY"])) == anchor)(self.s.ini()), 15)

    def open_about(self):
        self.s.open_tray_menu()
        self.s.choose("About")
        about = self.s.wait_window(cls=e2e.MASCOT_CLASS, title="About Nopi", visible=True)
        j.wait_until("her About window in front", lambda: self.s.foreground() == about.hwnd, 15)
        return about

    def close_about(self):
        about = self.s.about_window()
        self.s.close_window(about.hwnd)
        self.s.wait_no_window(cls=e2e.MASCOT_CLASS, title="About Nopi", visible=True)

    def test_the_first_drag_counts_whoever_was_in_front(self):
        look = j.Look(0)
        nopi = self.s.launch()
        her = j.mascot(self.s)
        cases = [
            # What to do first, whether she is then not the active window,
            # and where to drag her.
            ("Notepad in front", lambda: None, True, (-120, -80)),
            ("after a choice from her tray menu", lambda: (self.s.open_tray_menu(), self.s.choose("Fight Mode")),
             True, (120, 80)),
            ("her About window in front", self.open_about, True, (-120, -80)),
            ("after her About window was closed", self.close_about, False, (120, 80)),
        ]
        for name, before, inactive, by in cases:
            with self.subTest(name):
                before()
                if inactive:
                    self.assertNotEqual(self.s.foreground(), her.hwnd, "she is not the active window")
                self.drag_her(look, by)
        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)

    def test_the_keyboard_goes_back_after_a_press_on_her(self):
        nopi = self.s.launch()
        her = j.mascot(self.s)
        cases = [
            ("a drag", lambda: self.s.drag(her.center[0], her.center[1], her.center[0] - 60, her.center[1] - 40,
                                           steps=6, step_ms=30), "a"),
            ("a click", lambda: self.s.click(*j.mascot(self.s).center), "b"),
            ("a choice from her own menu", lambda: (self.s.open_mascot_menu(at=j.mascot(self.s).center),
                                                   self.s.choose("Fight Mode")), "c"),
        ]
        typed = ""
        for name, press, letter in cases:
            with self.subTest(name):
                self.assertEqual(self.s.foreground(), self.s.other.hwnd)
                press()
                # Windows' foreground window, which is what the program hands
                # back. Wine 8 does not tell a window manager to activate
                # another program's window, so under openbox the X focus
                # stays on her window meanwhile.
                j.wait_until("Notepad in front again", lambda: self.s.foreground() == self.s.other.hwnd, 15)
                self.s.type_text(letter)
                typed += letter
                j.wait_until("%r typed into Notepad" % typed, lambda: notepad_text(self.s) == typed, 15)
        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)

    def test_a_short_click_leaves_her_where_she_is(self):
        look = j.Look(0)
        nopi = self.s.launch()
        # Released before she could take the press, twice; and held as a
        # hand holds a button. A release that comes while the window manager
        # is still being told to start a move is Wine's to handle: it says
        # which button the move follows from the message's time, and does
        # not call the move off when it finds that button already up.
        for held in (0.0, 0.0, 0.15):
            with self.subTest(held=held):
                her = j.mascot(self.s)
                # Already the active window, as after her start or a dialog:
                # nothing is given back after the click, which might end a
                # move loop by the way.
                self.s.bring_to_front(her.hwnd)
                j.wait_until("her in front", lambda: self.s.foreground() == her.hwnd, 15)
                self.s.click(*her.center, held=held)
                # The pointer goes on; a move loop started for the click
                # that is over would take her along.
                self.s.move(her.center[0] + 150, her.center[1] + 90)
                time.sleep(0.5)
                self.s.move(her.center[0] + 200, her.center[1] + 60)
                time.sleep(0.3)
                still = j.mascot(self.s)
                self.assertEqual((still.left, still.top), (her.left, her.top), "she stays where she was")
                # The next click is Notepad's, not the end of a move.
                self.s.focus(self.s.other)
                ini = self.s.ini()
                self.assertEqual((int(ini["WinX"]), int(ini["WinY"])), look.anchor_of(her.left, her.top),
                                 "Nopi.ini says where she stands")
        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)


class TrayAfterALongDrag(e2e.TestCase):
    def test_the_tray_answers_at_once_after_a_long_drag(self):
        nopi = self.s.launch()
        her = self.s.wait_mascot()
        steps = int(LONG_DRAG_S * 50)
        x, y = her.center
        started = time.time()
        self.s.drag(x, y, x + 240, y - 160, steps=steps, step_ms=20)
        dragged = time.time() - started
        asked = time.time()
        self.s.click_tray()
        j.wait_until("her tray menu", self.s.menus, 15, interval=0.005)
        answered = time.time() - asked
        print("her tray menu opened %.3f s after a %.1f s drag" % (answered, dragged))
        self.assertLess(answered, TRAY_ANSWER_S)
        self.s.close_menu()
        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)


if __name__ == "__main__":
    e2e.main()
