"""Journey 1, first start: in a fresh folder she opens centred in her
default look; about a second later she greets, eyes closed and mouth open,
and the greeting is heard while her mouth is open; afterwards she blinks;
her tray icon is there and opens her menu.

NOPI_UPDATE_SCREENS=1 also copies the journey's frames to docs/journeys/.
"""

import time

import nopi_e2e as e2e
import journey as j
from test_greeting import GREETING_TALK_MS, morning_tz

EYES = ("open", "half closed", "closed")
MOUTHS = ("closed", "open")


class FirstStart(e2e.TestCase):
    def test_first_start(self):
        look = j.Look(0)
        shots = j.Sequence(self.s, "journey1")
        # Morning, whatever the machine's clock says: the greeting is then
        # the one clip without lip-sync, open for its whole talk time.
        self.s.env["TZ"] = morning_tz()
        # Where a first start opens her: in the middle of the screen.
        sw, sh = self.s.screen_size()
        w, h = look.size
        left, top = (sw - w) // 2, (sh - h) // 2
        box = (left - 16, top - 16, left + w + 16, top + h + 16)

        # Her face, followed many times a second from before she starts
        # until ten seconds after it first shows: the greeting, then at
        # least one blink (she rests 3 to 6 s between). The frames for
        # people to look at are grabbed the moment the face shows them.
        seen = {"phase": "before", "first": None}   # before, greeting, after (eyes open again), blinked

        def on_sample(watch, sample):
            if watch.painted is None:
                return
            before, _, eye, mouth = sample[:4]
            before -= watch.samples[watch.painted][0]
            if seen["first"] is None and (eye, mouth) == (0, 0):
                seen["first"] = watch.grab(left, top, w, h)
                shots.grab("1-start", box, grab=watch.grab)
            if seen["phase"] == "before" and mouth == 1 and eye == 2:
                seen["phase"] = "greeting"
                shots.grab("2-greeting", box, grab=watch.grab)
            elif seen["phase"] in ("before", "greeting") and mouth == 0 and eye == 0 and before > 1.5:
                seen["phase"] = "after"
            elif seen["phase"] == "after" and eye == 2:
                seen["phase"] = "blinked"
                shots.grab("3-blink", box, grab=watch.grab)

        watch = j.FaceWatch(self.s, look, left, top, on_sample).start()
        nopi = self.s.launch()
        her = self.s.wait_mascot()
        watched = watch.follow(10.0)
        shown = watched[0][0]
        first = seen["first"]

        with self.subTest("centred"):
            self.assertEqual((her.width, her.height), look.size)
            self.assertEqual((her.left, her.top), (left, top))

        # Her first frame may reach the display a moment after her window
        # shows; from then on her face shows her own pictures.
        samples = []       # (taken after, taken before, eye, mouth), seconds since shown
        for before, after, eye, mouth, eye_d, mouth_d in watched:
            self.assertLess(max(eye_d, mouth_d), 200, "her face shows a picture of hers")
            samples.append((before - shown, after - shown, eye, mouth))
        sounds = self.s.sound_events()
        changes = [s for i, s in enumerate(samples) if i == 0 or s[2:] != samples[i - 1][2:]]
        summary = "\n".join("%6.3f..%6.3f  eyes %-11s mouth %s" % (a, b, EYES[e], MOUTHS[m])
                            for a, b, e, m in changes)
        print(summary)

        with self.subTest("in her default look"):
            self.assertIsNotNone(first, "her face was never at rest\n" + summary)
            off, mean = look.compare(first, j.DEFAULT_CLOTH_COLOUR, look.desktop_under(first))
            self.assertLess(off, 0.01, "%.1f %% of her pixels are not her default look" % (100 * off))
            self.assertLess(mean, 2.0)

        open_at = [i for i, s in enumerate(samples) if s[3] == 1]
        with self.subTest("the greeting, about a second after she appeared"):
            self.assertTrue(open_at, "her mouth never opened\n" + summary)
            i0, i1 = open_at[0], open_at[-1]
            self.assertEqual(open_at, list(range(i0, i1 + 1)), "one opening only\n" + summary)
            self.assertGreater(i0, 0, "her mouth closed at first\n" + summary)
            self.assertGreater(samples[i0][1], 0.5, summary)
            self.assertLess(samples[i0][0], 2.5, summary)
            for s in samples[:i0]:
                self.assertEqual(s[2:], (0, 0), "eyes open and mouth closed before\n" + summary)
            # Open for the talk time, eyes closed all the while but for the
            # 25 ms of half-closed eyes on the way.
            opened, closed = samples[i0 - 1][1], samples[i1 + 1][0]
            self.assertGreater(closed - opened, GREETING_TALK_MS / 1000.0 - 0.1, summary)
            self.assertLess(samples[i1][0] - samples[i0][1], GREETING_TALK_MS / 1000.0 + 0.1, summary)
            for k in range(i0, i1 + 1):
                early = samples[k][0] < samples[i0][1] + 0.06
                self.assertIn(samples[k][2], (1, 2) if early else (2,), summary)

        with self.subTest("heard while her mouth is open"):
            loud = [t - shown for t, p in sounds if p >= 1000]
            self.assertTrue(loud, "nothing was heard")
            # The sound card notes a block at the moment it played it, and
            # Wine mixes a few periods ahead of the card, so the first loud
            # one comes a little after the mouth opened, and well before it
            # closed.
            first = loud[0]
            print("first sound %.3f s, mouth open %.3f..%.3f s" % (first, samples[i0][0], samples[i1][1]))
            self.assertGreater(first, samples[i0 - 1][1], "heard before her mouth opened")
            self.assertLess(first, samples[i1 + 1][0], "not heard while her mouth was open")
            self.assertLess(loud[-1] - loud[0], 1.5, "one short clip")

        with self.subTest("she blinks afterwards"):
            after = samples[i1 + 1:]
            # From the closed eyes of the greeting back to open ones, then
            # a blink: eyes open, not open, open again.
            reopened = next((k for k, s in enumerate(after) if s[2] == 0), None)
            self.assertIsNotNone(reopened, "her eyes opened again after the greeting\n" + summary)
            rest = after[reopened:]
            shut = [k for k, s in enumerate(rest) if s[2] != 0]
            self.assertTrue(shut, "no blink within %.1f s\n%s" % (rest[-1][0] - rest[0][0], summary))
            blink_start = rest[shut[0]]
            self.assertGreater(blink_start[1] - after[reopened][0], 2.9, "a rest of 3 to 6 s first\n" + summary)
            self.assertTrue(any(s[2] == 0 for s in rest[shut[0]:]), "her eyes open again\n" + summary)
            self.assertTrue(all(s[3] == 0 for s in rest), "her mouth stays closed\n" + summary)

        with self.subTest("her tray icon, with her menu"):
            icons = self.s.tray_icons()
            self.assertEqual(len(icons), 1)
            icon = icons[0]
            pixels = self.s.grab(icon.left, icon.top, icon.width, icon.height)
            colours = {p for row in pixels for p in row}
            self.assertGreater(len(colours), 8, "the icon shows a picture")
            items = self.s.open_tray_menu()
            self.assertEqual([i.text for i in items if not i.separator][-1], "Quit")
            menu = self.s.menus()[0][0]["rect"]
            tray = self.s.find_window(cls=e2e.TRAY_CLASS)
            shots.shot("4-tray-menu", j.union(tray.rect, menu, margin=8))
            self.s.keys("escape")
            j.wait_until("the menu to close", lambda: not self.s.menus(), 15)

        shots.publish()
        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)
        self.assertIsNone(self.s.ini_bytes(), "a first start writes no settings")


if __name__ == "__main__":
    e2e.main()
