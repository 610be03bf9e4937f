"""Her first clip: about a second after start she greets with her eyes
closed, her mouth open, and closes her mouth after the clip's talk time.

The face pictures are opaque, so what the screen shows inside her eye and
mouth rectangles is one of the model's eye and mouth pictures exactly; each
capture is matched to the nearest of them.
"""

import time

import journey as j
import nopi_e2e as e2e

GREETING_TALK_MS = 697   # sound 0, the morning greeting, has no lip-sync


def morning_tz():
    """A zone in which it is between 09:00 and 10:00 now, so that her greeting
    is the morning one whatever the machine's clock says."""
    utc = time.gmtime()
    return "NOPI-%d" % ((9 - utc.tm_hour) % 24)


class Greeting(e2e.TestCase):
    def test_first_clip_is_the_greeting_with_eyes_closed(self):
        look = j.Look(0)
        self.s.env["TZ"] = morning_tz()
        # Watched from before she starts, where a first start opens her.
        sw, sh = self.s.screen_size()
        left, top = (sw - look.size[0]) // 2, (sh - look.size[1]) // 2
        watch = j.FaceWatch(self.s, look, left, top).start()
        nopi = self.s.launch()
        self.s.wait_mascot()
        watched = watch.follow(4.0)
        shown = watched[0][0]
        samples = []   # (not taken before, nor after, eye, mouth, their distances)
        for before, after, eye, mouth, eye_d, mouth_d in watch.samples:
            samples.append((before - shown, after - shown, "eye%d" % eye, "mouth%d" % mouth, eye_d, mouth_d))
        # Her window shows when the screen shows it. Wine calls it visible
        # while ShowWindow still runs, but puts its pixels on the display
        # only once her thread has taken the X server's expose event, at
        # its first look for messages after start-up, which a loaded
        # machine makes later (Windows shows a layered window from the
        # frame it holds, at once; that the frame is there before the show
        # is the unit tests' to check). So the first capture that is not
        # what lay there before her is her first frame, exact: nothing
        # blank or half drawn on the way. From then on the method sees the
        # pictures themselves, not near misses.
        painted = [i for i, s in enumerate(samples) if s[4] < 200 and s[5] < 200]
        # The trace shows where the face changed, from just before it showed.
        start = max(0, painted[0] - 3) if painted else max(0, len(samples) - 20)
        trace = "\n".join("%6.3f..%6.3f s  %s %s  (%d, %d)" % s for i, s in enumerate(samples)
                           if i >= start and (i == start or s[2:4] != samples[i - 1][2:4] or s[4] or s[5]))
        print(trace)
        self.assertTrue(painted, "her face never showed\n" + trace)
        before = sorted({s[2:] for s in samples[:painted[0]]})
        self.assertLessEqual(len(before), 1, "the screen changed before her face showed: %s\n%s" % (before, trace))
        samples = samples[painted[0]:]
        for s in samples:
            self.assertLess(s[4], 200, trace)
            self.assertLess(s[5], 200, trace)

        open_at = [i for i, s in enumerate(samples) if s[3] == "mouth1"]
        self.assertTrue(open_at, "her mouth never opened\n" + trace)
        i0, i1 = open_at[0], open_at[-1]
        self.assertEqual(open_at, list(range(i0, i1 + 1)), "one opening only\n" + trace)
        self.assertLess(i1 + 1, len(samples), "the mouth closes again\n" + trace)
        for s in samples[:i0]:
            self.assertEqual(s[2:4], ("eye0", "mouth0"), "before: eyes open, mouth closed\n" + trace)

        # Each capture was taken somewhen between its two times, so the
        # opening began after the last closed capture before it started and
        # no later than the first open one ended.
        self.assertTrue(any(s[0] >= 0.5 for s in samples[:i0]),
                        "closed still half a second after she appeared\n" + trace)
        self.assertLess(samples[i0][1], 2.5, "open about a second after start\n" + trace)

        # Open for the talk time: longer than the open captures lie apart,
        # shorter than the closed captures around them.
        slack = 0.1
        self.assertGreater(samples[i1 + 1][1] - samples[i0 - 1][0], GREETING_TALK_MS / 1000 - slack, trace)
        self.assertLess(samples[i1][0] - samples[i0][1], GREETING_TALK_MS / 1000 + slack, trace)

        # Eyes closed while she speaks (the captures of the first ~25 ms
        # may catch the half-closed eyes on the way), open again afterwards.
        for k in range(i0, i1 + 1):
            allowed = ("eye1", "eye2") if samples[k][0] < samples[i0][1] + 0.06 else ("eye2",)
            self.assertIn(samples[k][2], allowed, trace)
        self.assertEqual(samples[-1][2:4], ("eye0", "mouth0"), trace)

        # And what she said reached the sound device.
        self.assertGreater(self.s.sound_peak(), 1000, "no greeting was heard")

        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)


if __name__ == "__main__":
    e2e.main()
