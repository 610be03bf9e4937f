"""The tray icon, both popup menus and the About window, driven as a user
would: presses on the tray icon and on her, menu items chosen with the
mouse, the About window's close box; and the About line's version wherever
her folder is."""

import os
import shutil

import nopi_e2e as e2e

TRAY_LAYOUT = ["Mute Nopi", "Fight Mode", "-", "Set Alert", "Options", "About", "-", "Quit"]


def layout(items):
    return ["-" if i.separator else i.text for i in items]


def marks(items):
    """Check marks by text, for the two items that carry them."""
    return {i.text: i.checked for i in items if i.text in ("Mute Nopi", "Fight Mode")}


class Menus(e2e.TestCase):
    def test_tray_and_mascot_menus_share_their_marks(self):
        nopi = self.s.launch()
        her = self.s.wait_mascot()

        for button in ("left", "right"):
            with self.subTest("the tray icon opens the full menu", button=button):
                items = self.s.open_tray_menu(button)
                self.assertEqual(layout(items), TRAY_LAYOUT)
                self.assertEqual(marks(items), {"Mute Nopi": False, "Fight Mode": False})
                self.s.close_menu()

        with self.subTest("her short menu"):
            # Held down on her, the secondary button opens her short menu.
            items = self.s.open_mascot_menu(her.center)
            self.assertEqual(layout(items), ["Mute Nopi", "Fight Mode"])
            self.s.close_menu()

        # Each toggle, chosen from either menu, shows in both; choosing it
        # again takes the mark away in both.
        steps = [
            ("tray", "Mute Nopi", {"Mute Nopi": True, "Fight Mode": False}),
            ("mascot", "Fight Mode", {"Mute Nopi": True, "Fight Mode": True}),
            ("mascot", "Mute Nopi", {"Mute Nopi": False, "Fight Mode": True}),
            ("tray", "Fight Mode", {"Mute Nopi": False, "Fight Mode": False}),
        ]
        for where, item, want in steps:
            with self.subTest(where=where, item=item):
                if where == "tray":
                    self.s.open_tray_menu()
                else:
                    self.s.open_mascot_menu()
                self.s.choose(item)
                e2e.wait_for("the menu to close", lambda: not self.s.menus(), 15)
                self.assertEqual(marks(self.s.open_tray_menu()), want)
                self.s.close_menu()
                self.assertEqual(marks(self.s.open_mascot_menu()), want)
                self.s.close_menu()

        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)

    def test_about_shows_and_its_close_box_hides_it(self):
        nopi = self.s.launch()
        self.s.wait_mascot()
        about = self.s.about_window()
        self.assertIsNotNone(about)
        self.assertFalse(about.visible, "hidden until asked for")

        self.s.open_tray_menu()
        self.s.choose("About")
        about = e2e.wait_for("the About window", lambda: (
            lambda w: w if w and w.visible else None)(self.s.about_window()), 15)
        self.assertEqual(about.client, (265, 102))
        self.assertTrue(about.has_exstyle(e2e.WS_EX_TOOLWINDOW | e2e.WS_EX_TOPMOST))
        controls = {c.id: c for c in self.s.controls(about.hwnd)}
        self.assertTrue(controls[1].text.startswith("V1.6d (2009-02-21) "), controls[1].text)
        self.assertGreater(len(controls[1].text), len("V1.6d (2009-02-21) "), "a credit follows")

        # Moved elsewhere, closed, shown again: where it was left.
        moved = self.s.place_window(about.hwnd, 100, 120)
        self.s.close_window(about.hwnd)
        e2e.wait_for("the About window hidden", lambda: not self.s.window(about.hwnd).visible, 15)
        self.assertIsNotNone(self.s.window(about.hwnd), "hidden, not destroyed")
        self.s.open_tray_menu()
        self.s.choose("About")
        again = e2e.wait_for("the About window again", lambda: (
            lambda w: w if w.visible else None)(self.s.window(about.hwnd)), 15)
        self.assertEqual((again.left, again.top), (moved.left, moved.top))

        # Its close box, pressed with the mouse, hides it too.
        close_box = (again.right - 8, again.top + (again.height - again.client[1]) // 2)
        self.s.click(*close_box)
        e2e.wait_for("the close box to hide it", lambda: not self.s.window(about.hwnd).visible, 15)

        # And Escape, as in any dialog of the system.
        self.s.open_tray_menu()
        self.s.choose("About")
        e2e.wait_for("the About window in front", lambda: self.s.foreground() == about.hwnd, 15)
        self.s.keys("escape")
        e2e.wait_for("Escape to hide it", lambda: not self.s.window(about.hwnd).visible, 15)
        self.assertIsNotNone(self.s.window(about.hwnd), "hidden, not destroyed")

        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)


class AboutVersion(e2e.TestCase):
    # Folders a user may keep her in: with a name the ANSI code page has no
    # letters for, and so deep that her path passes 260 characters.
    FOLDERS = [
        ("a folder outside the ANSI code page", ["\u30ce\u30d4\u306e\u5bb6"]),
        ("a path past 260 characters", ["deep-%d-" % i + "x" * 60 for i in range(5)]),
    ]

    def test_the_version_shows_from_any_folder(self):
        for name, parts in self.FOLDERS:
            with self.subTest(name):
                folder = os.path.join(self.s.app_dir, *parts)
                os.makedirs(folder)
                exe = os.path.join(folder, "Nopi.exe")
                shutil.copy2(self.s.exe, exe)
                nopi = self.s.launch(exe=exe)
                self.s.wait_mascot()
                about = self.s.about_window()
                text = {c.id: c for c in self.s.controls(about.hwnd)}[1].text
                self.assertTrue(text.startswith("V1.6d (2009-02-21) "), text)
                self.s.quit_from_tray()
                self.assertEqual(nopi.wait(15), 0)
                self.s.wait_no_window(cls=e2e.MASCOT_CLASS)


if __name__ == "__main__":
    e2e.main()
