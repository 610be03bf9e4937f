#!/usr/bin/env python3
"""How soon her tray menu opens after a click on the tray icon: straight
after a long drag of her, against at rest, in turns in one session.

Run by hand after a build (it is no test and passes or fails nothing):

    python3 bench/tray_after_drag.py             # plain desktop, 15 of each
    python3 bench/tray_after_drag.py --busy      # openbox and XTest input
    python3 bench/tray_after_drag.py --rounds 30 --drag-s 3

Each round drags her for --drag-s seconds (press on her, many small moves,
release), clicks the tray icon as soon as the release is through, and times
the menu; then, after as long a wait as a hand would leave, clicks the icon
again at rest and times that. The clock runs from just before the click is
sent to the first look of the session's own probe that finds the menu open
(its looks are a few milliseconds apart), so no process start-up is in the
figures. It prints both medians, their ranges and the median of each round's
difference.
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "e2e"))
import nopi_e2e as e2e  # noqa: E402


def menu_time(s):
    """Seconds from the tray click to the menu seen open; the menu closed after."""
    time.sleep(max(0.0, s._last_tray_click + e2e.DOUBLE_CLICK_TIME - time.time()))
    t0 = time.monotonic()
    s.click_tray()
    while not s.menus():
        if time.monotonic() - t0 > 15:
            raise RuntimeError("the tray menu did not open within 15 s")
    t = time.monotonic() - t0
    s.close_menu()
    return t


def drag_her(s, to_right, seconds):
    her = s.wait_mascot()
    x, y = her.center
    dx = 200 if to_right else -200
    steps = max(1, int(seconds * 1000 / 20))
    s.drag(x, y, x + dx, y, steps=steps, step_ms=20)
    moved = s.wait_mascot()
    if moved.center[0] - x != dx:
        raise RuntimeError("the drag moved her from %r to %r, not by %d" % ((x, y), moved.center, dx))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--rounds", type=int, default=15)
    ap.add_argument("--drag-s", type=float, default=3.0)
    ap.add_argument("--busy", action="store_true", help="a window manager, Notepad, XTest input")
    a = ap.parse_args()

    s = e2e.NopiSession(name="tray_after_drag", busy=a.busy)
    s.start()
    try:
        s.write_ini({"NopiModel": 0, "ClothColor": 10843246, "VoiceDist": 0, "AwayTime": 5,
                     "Snap": 0, "WinX": 560, "WinY": 700})
        s.launch()
        s.wait_mascot()
        time.sleep(5)   # past her greeting
        menu_time(s)    # the first menu of a session loads what it needs once
        after, rest = [], []
        for i in range(a.rounds):
            drag_her(s, i % 2 == 0, a.drag_s)
            after.append(menu_time(s))
            time.sleep(1.0)
            rest.append(menu_time(s))
            print("round %2d: after a drag %.3f s, at rest %.3f s" % (i + 1, after[-1], rest[-1]), flush=True)
    finally:
        s.stop()

    def line(name, v):
        return "%-14s median %.3f s (%.3f to %.3f)" % (name, statistics.median(v), min(v), max(v))
    print()
    print("%s desktop, %d rounds, %.1f s drags, load average %s" % (
        "busy" if a.busy else "plain", a.rounds, a.drag_s, " ".join("%.1f" % x for x in os.getloadavg())))
    print(line("after a drag", after))
    print(line("at rest", rest))
    print("each round's difference, median %+.3f s" % statistics.median(x - y for x, y in zip(after, rest)))


if __name__ == "__main__":
    main()
