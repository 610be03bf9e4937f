"""Both models in the default cloth colour and in one picked from the
palette, on a display with a compositing manager over a desktop-coloured
background. The screenshots are for people to look at, not oracles: the
checks only make sure that she is drawn with per-pixel alpha (her margin
shows the desktop, her face has no hole) and that the colour reaches the
shirt.

NOPI_UPDATE_SCREENS=1 also copies the pictures to docs/screens/ (each at its
own size and four times enlarged); otherwise they stay in the session folder.
"""

import os
import shutil
import subprocess
import sys

import nopi_e2e as e2e

SOURCE = os.environ.get("NOPI_SOURCE", os.path.dirname(os.path.dirname(e2e.HERE)))
sys.path.insert(0, os.path.join(SOURCE, "assets", "tools"))
from check_assets import Png  # noqa: E402

DESKTOP = (58, 110, 165)
ANCHOR = (620, 600)
MARGIN = 16
PICKED = 0x00C890FA     # (250, 144, 200), a pink of the palette's hue field

# Per model: its size and anchor offset, and the eye, mouth and cloth
# rectangles as (position, size).
MODELS = {n: dict(size=g["size"], anchor_offset=g["anchor_offset"], eye=(g["eye_pos"], g["eye_size"]),
                  mouth=(g["mouth_pos"], g["mouth_size"]), cloth=(g["cloth_pos"], g["cloth_size"]))
          for n, g in e2e.MODELS.items()}
CASES = [
    (0, 10843246, "model0-default"),
    (0, PICKED, "model0-picked"),
    (1, 10843246, "model1-default"),
    (1, PICKED, "model1-picked"),
]


def inside(x, y, rect):
    (x0, y0), (w, h) = rect
    return x0 <= x < x0 + w and y0 <= y < y0 + h


class Screens(e2e.TestCase):
    def setUp(self):
        super().setUp()
        if shutil.which("hsetroot"):
            # xcompmgr paints the root with what hsetroot leaves; without it
            # the desktop is its plain grey.
            subprocess.run(["hsetroot", "-solid", "#%02x%02x%02x" % DESKTOP],
                           env=dict(os.environ, DISPLAY=self.s.display.name),
                           check=True, capture_output=True, timeout=30)
            self.desktop = DESKTOP
        else:
            self.desktop = (128, 128, 128)

    def shot_of(self, model, colour, stem):
        g = MODELS[model]
        self.s.write_ini({"NopiModel": model, "ClothColor": colour, "VoiceDist": 0, "AwayTime": 5,
                          "Snap": 0, "WinX": ANCHOR[0], "WinY": ANCHOR[1]})
        nopi = self.s.launch()
        her = self.s.wait_mascot()
        w, h = g["size"]
        self.assertEqual((her.width, her.height), (w, h))
        self.assertEqual((her.left, her.top),
                         (ANCHOR[0] - g["anchor_offset"][0], ANCHOR[1] - h + g["anchor_offset"][1]))
        (ex, ey), (ew, eh) = g["eye"]
        eye = (her.left + ex + ew // 2, her.top + ey + eh // 2)

        def drawn():
            sw, _, rgb = self.s.screen_rgb()
            i = (eye[1] * sw + eye[0]) * 3
            return (sw, rgb) if tuple(rgb[i:i + 3]) != self.desktop else None

        sw, rgb = e2e.wait_for("her first frame on the screen", drawn, 15, interval=0.3)

        def screen(x, y):
            i = ((her.top + y) * sw + her.left + x) * 3
            return tuple(rgb[i:i + 3])

        full = self.s.screenshot(stem + "-screen.png")
        crop = os.path.join(self.s.dir, stem + ".png")
        big = os.path.join(self.s.dir, stem + "-4x.png")
        geometry = "%dx%d+%d+%d" % (w + 2 * MARGIN, h + 2 * MARGIN, her.left - MARGIN, her.top - MARGIN)
        subprocess.run(["convert", full, "-crop", geometry, "+repage", crop], check=True, timeout=60)
        subprocess.run(["convert", crop, "-filter", "point", "-resize", "400%", big], check=True,
                       timeout=60)
        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)
        return screen, [crop, big]

    def test_both_models_in_two_colours(self):
        cloth_pixels = {}
        made = []
        for model, colour, stem in CASES:
            with self.subTest(stem):
                screen, files = self.shot_of(model, colour, stem)
                made += files
                g = MODELS[model]
                with open(os.path.join(SOURCE, "assets", "model%d" % model, "body.png"), "rb") as f:
                    body = Png(f.read()).pixels()

                # Her see-through margin shows the desktop, not a box.
                clear = [(x, y) for y, row in enumerate(body) for x, p in enumerate(row)
                         if p[3] == 0 and not inside(x, y, g["eye"]) and not inside(x, y, g["mouth"])]
                self.assertGreater(len(clear), 1000)
                wrong = [(x, y, screen(x, y)) for x, y in clear if screen(x, y) != self.desktop]
                self.assertEqual(wrong[:5], [], "%d transparent pixels not the desktop" % len(wrong))

                # Her face is whole: no desktop shows through the eye and
                # mouth rectangles.
                holes = [(x, y) for y in range(g["size"][1]) for x in range(g["size"][0])
                         if (inside(x, y, g["eye"]) or inside(x, y, g["mouth"]))
                         and screen(x, y) == self.desktop]
                self.assertEqual(holes, [])

                (cx, cy), (cw, ch) = g["cloth"]
                cloth_pixels[(model, colour)] = [screen(x, y) for y in range(cy, cy + ch)
                                                 for x in range(cx, cx + cw)]

        # The picked colour reaches the shirt of both models.
        for model in (0, 1):
            a, b = cloth_pixels.get((model, 10843246)), cloth_pixels.get((model, PICKED))
            if a and b:
                changed = sum(1 for p, q in zip(a, b) if p != q)
                self.assertGreater(changed, len(a) // 3, "model %d" % model)

        if os.environ.get("NOPI_UPDATE_SCREENS") == "1":
            out = os.path.join(SOURCE, "docs", "screens")
            os.makedirs(out, exist_ok=True)
            for f in made:
                shutil.copy(f, out)


if __name__ == "__main__":
    e2e.main()
