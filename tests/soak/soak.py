"""The soak, run by hand (not part of ./nopi test):

    python3 tests/soak/soak.py [--minutes 10] [--warm-up 60] [--seed N] [--json FILE]

Starts Nopi.exe in a fresh folder on a display of its own (the e2e
harness's session), then for the given time does what a restless user
does, at random: presses on her and drags her, chooses items of both menus,
opens the About window and closes it, uses the Options dialog (changing the
model, the colour from the palette, the talk distance, the away time,
snapping, and ending with Save, Cancel or the close box) and the Alert
dialog (a time typed in and "Set Alert", "No Alert", "Stop Alert"), and
moves, raises, maximises and restores another program's window while
snapping is on or off.

Meanwhile a reader polls "Nopi.ini" every few milliseconds and checks that
whenever it exists it is whole: the seven lines in their order, nothing
more. Every few seconds it checks that Nopi still runs.

What her process holds is counted from inside it through the probe's hook
(Wine answers GetGuiResources with 0): live GDI objects (every handle slot
that GetObjectType knows), windows (top-level and child windows of her
process), menus (every handle slot that IsMenu knows) and the working set
(GetProcessMemoryInfo). The baseline is taken after one round of every
action and a minute of random use, in the starting configuration (model 0, snapping off, no alert,
About hidden); the final figures in the same configuration after the soak.
The report says whether they are back where they began, within the bounds
below. The exit status is 0 when all holds.
"""

import argparse
import json
import os
import random
import re
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))

import nopi_e2e as e2e  # noqa: E402
import journey as j  # noqa: E402

# Back where they began: GDI objects and menus within this many of the
# baseline, windows exactly, the working set within this many bytes.
GDI_SLACK = 4
MENU_SLACK = 0
WORKING_SET_SLACK = 4 << 20

WHOLE = re.compile(rb"NopiModel = -?\d+\r\nClothColor = -?\d+\r\nVoiceDist = -?\d+\r\n"
                   rb"AwayTime = -?\d+\r\nSnap = -?\d+\r\nWinX = -?\d+\r\nWinY = -?\d+\r\n\Z")

OTHER = "Soak window"


class IniReader(threading.Thread):
    """Reads the settings file over and over; notes every read that was not
    whole."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.reads = self.missing = self.whole = 0
        self.versions = set()
        self.bad = []
        self.stopping = False

    def run(self):
        while not self.stopping:
            try:
                with open(self.path, "rb") as f:
                    b = f.read()
            except FileNotFoundError:
                self.missing += 1
                time.sleep(0.002)
                continue
            except OSError as e:
                self.bad.append((time.time(), repr(e)))
                continue
            self.reads += 1
            if WHOLE.match(b):
                self.whole += 1
                self.versions.add(b)
            else:
                self.bad.append((time.time(), b[:200]))
            time.sleep(0.002)


class Soak:
    def __init__(self, s, nopi, rnd):
        self.s = s
        self.nopi = nopi
        self.rnd = rnd
        self.done = {}
        self.errors = []
        self.other = None
        self.alert_set = False

    # -- what she holds --------------------------------------------------

    def her(self):
        return j.mascot(self.s)

    def resources(self):
        a = self.s.probe.call("resources", self.her().hwnd)
        return {k: a[k] for k in ("gdi", "windows", "menus", "workingset", "pagefile", "gdi_types")}

    def alive(self):
        if not self.nopi.running():
            raise SystemExit("Nopi ended (exit code %r)" % self.nopi.popen.returncode)

    # -- getting back to rest ------------------------------------------------

    def settle(self):
        """No menu open, no dialog open, About hidden."""
        for _ in range(3):
            if self.s.menus():
                self.s.keys("escape")
                time.sleep(0.2)
        for title in ("Nopi Options", "Nopi Alert"):
            w = self.s.find_window(title=title)
            if w:
                self.s.close_window(w.hwnd)
                j.wait_until("the %s dialog closed" % title, lambda: self.s.window(w.hwnd) is None, 10)
        about = self.s.about_window()
        if about and about.visible:
            self.s.close_window(about.hwnd)
            j.wait_until("About hidden", lambda: not self.s.window(about.hwnd).visible, 10)

    # -- actions -------------------------------------------------------------

    def spot_on_her(self):
        her = self.her()
        return (her.left + her.width // 4, her.top + her.height // 2)

    def press_her(self):
        x, y = self.spot_on_her()
        self.s.click(x, y, self.rnd.choice(("left", "right")))
        time.sleep(0.3)
        if self.s.menus():          # the right button may open her menu
            self.s.close_menu()

    def drag_her(self):
        x, y = self.spot_on_her()
        sw, sh = self.s.screen_size()
        tx, ty = self.rnd.randint(120, sw - 120), self.rnd.randint(200, sh - 60)
        self.s.drag(x, y, tx, ty, steps=self.rnd.randint(3, 12), step_ms=25)
        time.sleep(0.3)

    def toggle(self):
        item = self.rnd.choice(("Mute Nopi", "Fight Mode"))
        if self.rnd.random() < 0.5:
            self.s.open_tray_menu()
        else:
            self.s.open_mascot_menu(self.spot_on_her())
        self.s.choose(item)
        j.wait_until("the menu to close", lambda: not self.s.menus(), 5)

    def about(self):
        self.s.open_tray_menu()
        self.s.choose("About")
        about = j.wait_until("About shown", lambda: (
            lambda w: w if w and w.visible else None)(self.s.about_window()), 5)
        time.sleep(self.rnd.uniform(0.1, 1.0))
        self.s.close_window(about.hwnd)
        j.wait_until("About hidden", lambda: not self.s.window(about.hwnd).visible, 5)

    def options(self, end=None, snap=None, model=None):
        dialog, controls = j.open_options(self.s, place=(self.rnd.randint(0, 300), self.rnd.randint(0, 500)))
        if model is None and self.rnd.random() < 0.4:
            model = self.rnd.randint(0, 1)
        if model is not None:
            j.choose_in_combo(self.s, dialog, j.MODEL_COMBO, model)
        if end is None and self.rnd.random() < 0.5:
            spot = (self.rnd.randint(6, 97), self.rnd.randint(6, 97))
            j.pick_colour(self.s, dialog, spot, lambda c: True)
        if end is None and self.rnd.random() < 0.3:
            j.choose_in_combo(self.s, dialog, j.DISTANCE_COMBO, self.rnd.randint(0, 2))
        if end is None and self.rnd.random() < 0.3:
            self.s.click(*controls[j.AWAY_EDIT].center)
            self.s.keys("end", "backspace", "backspace", "backspace")
            self.s.type_text(str(self.rnd.randint(0, 99)))
        if snap is None and self.rnd.random() < 0.5:
            snap = self.rnd.randint(0, 1)
        if snap is not None:
            j.set_check(self.s, dialog, j.SNAP_CHECK, snap)
        end = end or self.rnd.choice(("save", "save", "cancel", "close"))
        if end == "close":
            self.s.close_window(dialog.hwnd)
            j.wait_until("the dialog to close", lambda: self.s.window(dialog.hwnd) is None, 10)
        else:
            j.press_and_wait_closed(self.s, dialog, j.SAVE if end == "save" else j.CANCEL)
        return end

    def alert(self):
        items = [i.text for i in self.s.open_tray_menu()]
        if "Stop Alert" in items and self.rnd.random() < 0.5:
            self.s.choose("Stop Alert")
            j.wait_until("the menu to close", lambda: not self.s.menus(), 5)
            return
        self.s.choose(items[3] if "Stop Alert" not in items else items[4])
        dialog = self.s.wait_window(cls=e2e.MASCOT_CLASS, title="Nopi Alert", visible=True)
        if self.rnd.random() < 0.7:
            # Far enough ahead that it never rings during the soak.
            when = time.localtime(time.time() + self.rnd.randint(30, 120) * 60)
            j.type_into_picker(self.s, dialog, when)
            j.press_and_wait_closed(self.s, dialog, j.SET_ALERT)
        else:
            j.press_and_wait_closed(self.s, dialog, j.NO_ALERT)

    def other_window(self):
        w = self.other and self.s.window(self.other.hwnd)
        if w is None:
            self.other = w = j.open_other_window(self.s, 300, 400, 420, 260, OTHER)
        sw, sh = self.s.screen_size()
        what = self.rnd.choice(("place", "drag", "front", "maximise", "tray"))
        if what == "place":
            w = self.s.place_window(w.hwnd, self.rnd.randint(-40, sw - 300), self.rnd.randint(60, sh - 200))
        elif what == "drag" and not w.zoomed:
            x, y = j.caption_point(w, 150)
            self.s.drag(x, y, self.rnd.randint(200, sw - 200), self.rnd.randint(70, sh - 200), steps=8,
                        step_ms=25)
        elif what == "front":
            self.s.click(w.left + 30, w.bottom - 20)
        elif what == "maximise":
            # And back: maximised, it would lie over Wine's tray window,
            # which on these displays is no taskbar that stays on top.
            self.s.double_click(*j.caption_point(w, 150))
            big = j.wait_until("the window maximised", lambda: (
                lambda v: v if v.zoomed else None)(self.s.window(w.hwnd)), 5)
            time.sleep(self.rnd.uniform(0.2, 1.0))
            self.s.double_click(*j.caption_point(big, 150))
            j.wait_until("the window restored", lambda: not self.s.window(w.hwnd).zoomed, 5)
        else:
            self.s.open_tray_menu()
            self.s.close_menu()
        time.sleep(0.3)

    def idle(self):
        time.sleep(self.rnd.uniform(0.2, 2.0))

    ACTIONS = [
        (6, "press_her"), (6, "drag_her"), (8, "toggle"), (3, "about"), (8, "options"),
        (5, "alert"), (10, "other_window"), (4, "idle"),
    ]

    def step(self, name):
        try:
            getattr(self, name)()
            self.done[name] = self.done.get(name, 0) + 1
        except (AssertionError, e2e.ProbeError) as err:
            self.errors.append((time.time(), name, str(err)[:300]))
            self.settle()
        self.alive()

    def random_step(self):
        names = [n for w, n in self.ACTIONS for _ in range(w)]
        self.step(self.rnd.choice(names))

    def warm_up(self, seconds):
        """Every action once, then random use for a while: what the first
        uses make and keep (the system's caches of contexts, fonts, classes)
        belongs to the baseline."""
        for _, name in self.ACTIONS:
            self.step(name)
        until = time.time() + seconds
        while time.time() < until:
            self.random_step()
        self.to_start()

    def to_start(self):
        """Model 0, snapping off, no alert, nothing open."""
        self.settle()
        self.options(end="save", snap=0, model=0)
        items = [i.text for i in self.s.open_tray_menu()]
        if "Stop Alert" in items:
            self.s.choose("Stop Alert")
            j.wait_until("the menu to close", lambda: not self.s.menus(), 5)
        else:
            self.s.close_menu()
        self.settle()
        time.sleep(2.0)

    def measure(self):
        """The median of three readings a second apart, so that a frame in
        the making does not count."""
        rs = []
        for _ in range(3):
            rs.append(self.resources())
            time.sleep(1.0)
        out = {}
        for k in ("gdi", "windows", "menus", "workingset", "pagefile"):
            out[k] = sorted(r[k] for r in rs)[1]
        out["gdi_types"] = rs[1]["gdi_types"]
        return out


def main(argv):
    ap = argparse.ArgumentParser(description="Nopi's soak")
    ap.add_argument("--minutes", type=float, default=10.0)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--warm-up", type=float, default=60.0, help="seconds of random use before the baseline")
    ap.add_argument("--json", default=None, help="also write the report here as JSON")
    args = ap.parse_args(argv)
    seed = args.seed if args.seed is not None else int(time.time())
    rnd = random.Random(seed)

    report = {"seed": seed, "minutes": args.minutes, "warm_up": args.warm_up}
    with e2e.NopiSession(name="soak") as s:
        reader = IniReader(s.ini_path)
        reader.start()
        nopi = s.launch()
        s.wait_mascot(timeout=30)
        soak = Soak(s, nopi, rnd)
        soak.warm_up(args.warm_up)
        baseline = soak.measure()
        started = time.time()
        trend = [(0.0, baseline["gdi"], baseline["windows"], baseline["menus"], baseline["workingset"])]
        next_sample = started + 30
        while time.time() - started < args.minutes * 60:
            soak.random_step()
            if time.time() >= next_sample:
                r = soak.resources()
                trend.append((time.time() - started, r["gdi"], r["windows"], r["menus"], r["workingset"]))
                next_sample += 30
        soaked = time.time() - started
        soak.to_start()
        final = soak.measure()
        reader.stopping = True
        reader.join(5)
        s.quit_from_tray()
        code = nopi.wait(30)

        report.update({
            "soaked_seconds": round(soaked, 1),
            "actions": soak.done,
            "step_errors": soak.errors,
            "exit_code": code,
            "baseline": baseline,
            "final": final,
            "trend": trend,
            "ini": {"reads": reader.reads, "whole": reader.whole, "missing": reader.missing,
                    "not_whole": [(t, repr(b)) for t, b in reader.bad[:10]],
                    "not_whole_count": len(reader.bad), "versions_seen": len(reader.versions)},
        })
        checks = {
            "no crash": code == 0,
            "GDI objects back": abs(final["gdi"] - baseline["gdi"]) <= GDI_SLACK,
            "windows back": final["windows"] == baseline["windows"],
            "menus back": abs(final["menus"] - baseline["menus"]) <= MENU_SLACK,
            "working set back": final["workingset"] - baseline["workingset"] <= WORKING_SET_SLACK,
            "settings file whole at every read": not reader.bad and reader.reads > 0,
        }
        report["checks"] = checks

    print(render(report))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(report, f, indent=1, default=str)
    return 0 if all(report["checks"].values()) else 1


def render(r):
    b, f = r["baseline"], r["final"]
    lines = [
        "Soak: seed %d, %.1f min of random use after %.0f s of warming up" % (
            r["seed"], r["soaked_seconds"] / 60.0, r["warm_up"]),
        "actions: " + ", ".join("%s %d" % kv for kv in sorted(r["actions"].items())),
        "steps that did not go as planned (recovered): %d" % len(r["step_errors"]),
    ]
    for t, name, err in r["step_errors"][:10]:
        lines.append("  %s: %s" % (name, err.splitlines()[0] if err else ""))
    lines += [
        "exit code at Quit: %r" % r["exit_code"],
        "%-14s %10s %10s %10s" % ("", "baseline", "final", "change"),
        "%-14s %10d %10d %+10d" % ("GDI objects", b["gdi"], f["gdi"], f["gdi"] - b["gdi"]),
        "%-14s %10d %10d %+10d" % ("windows", b["windows"], f["windows"], f["windows"] - b["windows"]),
        "%-14s %10d %10d %+10d" % ("menus", b["menus"], f["menus"], f["menus"] - b["menus"]),
        "%-14s %10.1f %10.1f %+10.1f" % ("working set MB", b["workingset"] / 1048576.0,
                                         f["workingset"] / 1048576.0,
                                         (f["workingset"] - b["workingset"]) / 1048576.0),
        "%-14s %10.1f %10.1f %+10.1f" % ("private MB", b["pagefile"] / 1048576.0, f["pagefile"] / 1048576.0,
                                         (f["pagefile"] - b["pagefile"]) / 1048576.0),
        "GDI by kind, baseline: %s" % b["gdi_types"],
        "GDI by kind, final:    %s" % f["gdi_types"],
        "during the soak (s, GDI, windows, menus, working set MB): " + "; ".join(
            "%.0f %d %d %d %.1f" % (t, g, w, m, ws / 1048576.0) for t, g, w, m, ws in r["trend"]),
        "Nopi.ini: %d reads, %d whole, %d while missing, %d not whole, %d versions seen" % (
            r["ini"]["reads"], r["ini"]["whole"], r["ini"]["missing"], r["ini"]["not_whole_count"],
            r["ini"]["versions_seen"]),
    ]
    for name, ok in r["checks"].items():
        lines.append("%-36s %s" % (name, "yes" if ok else "NO"))
    return "\n".join(lines)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
