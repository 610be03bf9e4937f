"""A first start without "Nopi.ini", and a second start while she runs."""

import os
import struct
import time

import nopi_e2e as e2e

SOURCE = os.environ.get("NOPI_SOURCE", os.path.dirname(os.path.dirname(e2e.HERE)))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


class FirstStart(e2e.TestCase):
    def test_mascot_centred_and_about_hidden(self):
        nopi = self.s.launch()
        her = self.s.wait_mascot()
        body = png_size(os.path.join(SOURCE, "assets", "model0", "body.png"))
        screen_w, screen_h = self.s.screen_size()

        # Borderless, untitled, exactly the body picture's size, centred with
        # the quotients truncated.
        self.assertEqual(her.title, "")
        self.assertFalse(her.has_style(e2e.WS_CAPTION))
        self.assertEqual(her.client, body)
        self.assertEqual((her.width, her.height), body)
        self.assertEqual((her.left, her.top), ((screen_w - body[0]) // 2, (screen_h - body[1]) // 2))
        self.assertTrue(her.has_exstyle(e2e.WS_EX_LAYERED | e2e.WS_EX_TOOLWINDOW | e2e.WS_EX_TOPMOST),
                        hex(her.exstyle))

        about = self.s.about_window()
        self.assertIsNotNone(about)
        self.assertFalse(about.visible)
        self.assertEqual(about.client, (265, 102))
        self.assertTrue(about.has_style(e2e.WS_CAPTION | e2e.WS_SYSMENU))
        self.assertTrue(about.has_exstyle(e2e.WS_EX_TOOLWINDOW | e2e.WS_EX_TOPMOST), hex(about.exstyle))
        self.assertEqual(len(self.s.tray_icons()), 1)

        self.s.screenshot("first-start.png")
        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)


class SecondStart(e2e.TestCase):
    def test_second_instance_leaves_quietly(self):
        first = self.s.launch()
        self.s.wait_mascot()
        before = sorted(w.hwnd for w in self.s.windows(cls=e2e.MASCOT_CLASS))
        icons = len(self.s.tray_icons())

        started = time.time()
        second = self.s.launch()
        # It leaves at once (0.3 to 0.7 s on a machine at load 47, most of
        # it Wine starting a process); how quickly is the benchmark's to
        # measure, not a bound for a loaded machine.
        self.assertEqual(second.wait(15), 0)
        took = time.time() - started

        after = sorted(w.hwnd for w in self.s.windows(cls=e2e.MASCOT_CLASS))
        self.assertEqual(after, before, "the second start opened a window")
        self.assertEqual(len(self.s.tray_icons()), icons, "the second start added a tray icon")
        self.assertTrue(first.running())
        self.assertIsNone(self.s.ini_bytes())
        print("second start ended after %.2f s" % took)

        self.s.quit_from_tray()
        self.assertEqual(first.wait(15), 0)


if __name__ == "__main__":
    e2e.main()
