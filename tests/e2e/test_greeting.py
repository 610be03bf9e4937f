"""Her first clip: about a second after start she greets with her eyes
closed, her mouth open, and closes her mouth after the clip's talk time.

The face pictures are opaque, so what the screen shows inside her eye and
mouth rectangles is one of the model's eye and mouth pictures exactly; each
capture is matched to the nearest of them.
"""

import os
import sys
import time

import nopi_e2e as e2e

SOURCE = os.environ.get("NOPI_SOURCE", os.path.dirname(os.path.dirname(e2e.HERE)))
sys.path.insert(0, os.path.join(SOURCE, "assets", "tools"))

from check_assets import Png  # noqa: E402
from geometry import MODELS  # noqa: E402

MODEL = MODELS[0]
GREETING_TALK_MS = 697   # sound 0, the morning greeting, has no lip-sync


def load_frames(names, pos, size):
    """RGB of each picture, as the rows of the rectangle at pos in her window."""
    frames = {}
    for name in names:
        with open(os.path.join(SOURCE, "assets", "model0", name + ".png"), "rb") as f:
            rows = Png(f.read()).pixels()
        frames[name] = [[p[:3] for p in row[:size[0]]] for row in rows[:size[1]]]
    return frames, pos, size


def distance(a, b):
    return sum(abs(x - y) for ra, rb in zip(a, b) for pa, pb in zip(ra, rb) for x, y in zip(pa, pb))


class Face:
    def __init__(self):
        self.eyes = load_frames(("eye0", "eye1", "eye2"), MODEL["eye_pos"], MODEL["eye_size"])
        self.mouths = load_frames(("mouth0", "mouth1"), MODEL["mouth_pos"], MODEL["mouth_size"])

    @staticmethod
    def region(rgb, width, pos, size):
        x0, y0 = pos
        return [[tuple(rgb[((y0 + y) * width + x0 + x) * 3:((y0 + y) * width + x0 + x) * 3 + 3])
                 for x in range(size[0])] for y in range(size[1])]

    def match(self, rgb, width, which):
        frames, pos, size = which
        seen = self.region(rgb, width, pos, size)
        scored = sorted((distance(seen, f), name) for name, f in frames.items())
        return scored[0][1], scored[0][0]


def capture(session, her):
    """Her window's pixels as the display shows them, with the times between
    which they were taken: one copy through the probe, a millisecond or so
    even on a loaded machine, where a screenshot can take half a second."""
    before = time.time()
    a = session.probe.call("grab", her.left, her.top, her.width, her.height)
    return before, time.time(), bytes.fromhex(a["rgb"])


def morning_tz():
    """A zone in which it is between 09:00 and 10:00 now, so that her greeting
    is the morning one whatever the machine's clock says."""
    utc = time.gmtime()
    return "NOPI-%d" % ((9 - utc.tm_hour) % 24)


class Greeting(e2e.TestCase):
    def test_first_clip_is_the_greeting_with_eyes_closed(self):
        face = Face()
        self.s.env["TZ"] = morning_tz()
        nopi = self.s.launch()
        her = self.s.wait_mascot()
        shown = time.time()

        samples = []   # (not taken before, nor after, eye, mouth, their distances)
        while time.time() - shown < 4.0:
            before, after, rgb = capture(self.s, her)
            eye, eye_d = face.match(rgb, her.width, face.eyes)
            mouth, mouth_d = face.match(rgb, her.width, face.mouths)
            samples.append((before - shown, after - shown, eye, mouth, eye_d, mouth_d))
            time.sleep(0.005)
        # The trace shows where the face changed.
        trace = "\n".join("%6.3f..%6.3f s  %s %s  (%d, %d)" % s for i, s in enumerate(samples)
                           if i == 0 or s[2:4] != samples[i - 1][2:4] or s[4] or s[5])
        print(trace)

        # The first captures may come before the display shows her first
        # frame; from then on the method sees the pictures themselves, not
        # near misses.
        painted = [i for i, s in enumerate(samples) if s[4] < 200 and s[5] < 200]
        self.assertTrue(painted and painted[0] < 5, "her face never showed\n" + trace)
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
