#!/usr/bin/env python3
"""Prints how her edge reads on each wallpaper of the checker, per model
and picture set, as the README's table has it.

    outline_report.py [ASSETS_DIR [OLD_ASSETS_DIR]]   (default: these assets)

For every edge pixel of her composed frame (default cloth colour) two
figures: the contrast of the pixel itself with the wallpaper, and the best
within one pixel, which is what the checker holds at 1.5:1. Each as the
weakest, the 1st percentile and the median, and how many fall below 1.5:1.
With a second directory, its figures come first on each line ("before /
now").
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_assets as C  # noqa: E402


def figures(root, model, k, wall):
    img = C._composed(root, model, C.DEFAULT_CLOTH, k)
    h, w = len(img), len(img[0])
    solid = [[p[3] >= C.SOLID for p in row] for row in img]
    edge = [(x, y) for y in range(h) for x in range(w) if solid[y][x] and any(
        not (0 <= i < w and 0 <= j < h and solid[j][i]) for i, j in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)))]
    ground = C._ground(wall, w, h)

    def seen(x, y):
        p, v = img[y][x], ground(x, y)
        return C._contrast(C._luminance([c * p[3] + g * (1 - p[3]) for c, g in zip(p[:3], v)]), C._luminance(v))

    own = sorted(seen(x, y) for x, y in edge)
    best = sorted(max(seen(i, j) for j in range(max(0, y - 1), min(h, y + 2))
                      for i in range(max(0, x - 1), min(w, x + 2)) if solid[j][i]) for x, y in edge)
    n = len(edge)
    cut = lambda v: (v[0], v[n // 100], v[n // 2], sum(1 for a in v if a < C.CONTRAST))
    return n, cut(own), cut(best)


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    roots = [here] + sys.argv[1:2] if len(sys.argv) < 2 else sys.argv[1:3]
    roots = roots[::-1]  # the old set first
    fmt = lambda f: "%.2f, %.2f, %.2f; %d" % f
    print("| Model | Set | Wallpaper | Edge pixels | The edge pixel itself: weakest, 1st percentile, median; "
          "below 1.5:1 | Best within a pixel (the checker's): the same |")
    print("|---|---|---|---|---|---|")
    for model in (0, 1):
        for k in (1, 2):
            for name, wall in C.WALLPAPERS.items():
                got = [figures(r, model, k, wall) for r in roots]
                print("| %d | %dx | %s | %s | %s | %s |" % (
                    model, k, name, " / ".join(str(g[0]) for g in got),
                    " / ".join(fmt(g[1]) for g in got), " / ".join(fmt(g[2]) for g in got)))


if __name__ == "__main__":
    main()
