"""What the journeys (test_journey_*.py), the soak and the Options test
share beyond nopi_e2e: her look as the program should compose it, her face
read off the screen, the Options and Alert dialogs driven as a user drives
them, and screenshot sequences for docs/journeys/.

Standard library only; the pictures come from assets/ through the checker's
own PNG reader.
"""

import os
import struct
import subprocess
import sys
import threading
import time
import zlib

import nopi_e2e as e2e

SOURCE = os.environ.get("NOPI_SOURCE", os.path.dirname(os.path.dirname(e2e.HERE)))
sys.path.insert(0, os.path.join(SOURCE, "assets", "tools"))

from check_assets import Png, bmp24  # noqa: E402
import geometry  # noqa: E402
from geometry import DEFAULT_CLOTH_COLOUR, MODELS  # noqa: E402

RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"

# Options dialog controls and Alert dialog controls, by number.
MODEL_COMBO, PICK_COLOR, DISTANCE_COMBO, AWAY_EDIT = 2, 4, 8, 10
SNAP_CHECK, RUN_CHECK, SAVE, CANCEL = 12, 13, 14, 15
PICKER, SET_ALERT, NO_ALERT = 16, 17, 18


def wait_until(what, fn, timeout=10, interval=0.05):
    return e2e.wait_for(what, fn, timeout, interval)


# ---------------------------------------------------------------------------
# Her look

def _load(model, name, k=1):
    with open(os.path.join(SOURCE, "assets", "model%d" % model, "2x" if k == 2 else "", name + ".png"),
              "rb") as f:
        return Png(f.read()).pixels()


class Look:
    """One model's pictures, and what her window should show for a face and a
    cloth colour over a plain desktop colour; with k=2 from the 2x set, as
    she is at 200 %."""

    def __init__(self, model, k=1):
        self.model = model
        g = geometry.scaled(model, k)
        self.g = g
        self.size = g["size"]
        self.anchor_offset = g["anchor_offset"]
        self.body = _load(model, "body", k)
        self.cloth = _load(model, "cloth", k)
        self.eyes = [_load(model, "eye%d" % i, k) for i in range(3)]
        self.mouths = [_load(model, "mouth%d" % i, k) for i in range(2)]

    def place_at(self, anchor):
        """Her window's left and top when she stands at the anchor point."""
        return (anchor[0] - self.anchor_offset[0], anchor[1] - self.size[1] + self.anchor_offset[1])

    def anchor_of(self, left, top):
        return (left + self.anchor_offset[0], top + self.size[1] - self.anchor_offset[1])

    def first_anchor(self, session):
        """The anchor a first start gives her: from the screen's size, which
        is not the anchor point of her centred window (that one is
        AnchorOffset away)."""
        sw, sh = session.screen_size()
        return (sw // 2 - self.size[0] // 2, sh // 2 + self.size[1] // 2)

    def expected(self, colour, desktop, eye=0, mouth=0):
        """Rows of (r, g, b): body, eye and mouth pictures, then the cloth
        through the tint (its red channel times the colour over the model's
        divisor, its alpha times the opacity), all over the desktop."""
        w, h = self.size
        canvas = [[tuple(p) for p in row] for row in self.body]

        def paste(pic, pos):
            for y, row in enumerate(pic):
                for x, p in enumerate(row):
                    canvas[pos[1] + y][pos[0] + x] = over(p, canvas[pos[1] + y][pos[0] + x])

        paste(self.eyes[eye], self.g["eye_pos"])
        paste(self.mouths[mouth], self.g["mouth_pos"])
        cr, cg, cb = colour & 255, colour >> 8 & 255, colour >> 16 & 255
        div, opacity = float(self.g["tint_divisor"]), self.g["cloth_opacity"] / 10.0
        tinted = [[(min(255.0, p[0] * cr / div), min(255.0, p[0] * cg / div), min(255.0, p[0] * cb / div),
                    p[3] * opacity) for p in row] for row in self.cloth]
        paste(tinted, self.g["cloth_pos"])
        return [[tuple(int(round(c * p[3] / 255.0 + d * (1 - p[3] / 255.0))) for c, d in zip(p[:3], desktop))
                 for p in row] for row in canvas]

    def compare(self, seen, colour, desktop, eye=0, mouth=0):
        """(share of pixels off by more than 16 in a channel, mean error)
        between a grab of her window and the expected look."""
        want = self.expected(colour, desktop, eye, mouth)
        off, total, err = 0, 0, 0
        for ra, rb in zip(seen, want):
            for a, b in zip(ra, rb):
                d = max(abs(x - y) for x, y in zip(a, b))
                total += 1
                err += d
                off += d > 16
        return off / float(total), err / float(total)

    def face_in(self, seen):
        """(eye, mouth) pictures that a grab of her whole window shows."""
        out = []
        for pics, pos, size in ((self.eyes, self.g["eye_pos"], self.g["eye_size"]),
                                (self.mouths, self.g["mouth_pos"], self.g["mouth_size"])):
            part = [row[pos[0]:pos[0] + size[0]] for row in seen[pos[1]:pos[1] + size[1]]]
            out.append(min((distance(part, pic), i) for i, pic in enumerate(pics))[1])
        return tuple(out)

    def wait_look(self, session, her, colour, timeout=10):
        """Waits until her window shows the model in the colour, with
        whatever face she has on (the first frame may reach the display a
        little after the window shows); returns the grab and the last
        (share off, mean error)."""
        last = [None]

        def matches():
            seen = session.grab(her.left, her.top, her.width, her.height)
            eye, mouth = self.face_in(seen)
            last[0] = (seen, eye, mouth) + self.compare(seen, colour, self.desktop_under(seen), eye, mouth)
            return last[0] if last[0][3] < 0.01 and last[0][4] < 2.0 else None

        try:
            return wait_until("her look", matches, timeout, interval=0.1)
        except AssertionError:
            raise AssertionError("her look: %.1f %% of her pixels off, mean error %.1f" % (
                100 * last[0][3], last[0][4]))

    def desktop_under(self, seen):
        """The desktop colour, from a pixel of her window that the body
        leaves clear."""
        for y, row in enumerate(self.body):
            for x, p in enumerate(row):
                if p[3] == 0:
                    return seen[y][x]
        raise AssertionError("the body picture has no clear pixel")

    def face_rect(self):
        """(x, y, w, h) in her window of the one rectangle that holds her eyes
        and her mouth, so that one copy of it shows both from one frame."""
        rects = ((self.g["eye_pos"], self.g["eye_size"]), (self.g["mouth_pos"], self.g["mouth_size"]))
        x0 = min(pos[0] for pos, _ in rects)
        y0 = min(pos[1] for pos, _ in rects)
        x1 = max(pos[0] + size[0] for pos, size in rects)
        y1 = max(pos[1] + size[1] for pos, size in rects)
        return (x0, y0, x1 - x0, y1 - y0)

    def face_of(self, both):
        """(eye picture, mouth picture, their distances) that a grab of
        face_rect() shows: the nearest of the model's pictures in each
        rectangle (they are opaque, so a shown picture matches exactly)."""
        x0, y0, _, _ = self.face_rect()
        out = []
        for pics, pos, size in ((self.eyes, self.g["eye_pos"], self.g["eye_size"]),
                                (self.mouths, self.g["mouth_pos"], self.g["mouth_size"])):
            seen = [row[pos[0] - x0:pos[0] - x0 + size[0]] for row in both[pos[1] - y0:pos[1] - y0 + size[1]]]
            scored = sorted((distance(seen, pic), i) for i, pic in enumerate(pics))
            out.append(scored[0])
        (eye_d, eye), (mouth_d, mouth) = out
        return eye, mouth, eye_d, mouth_d

    def face(self, session, her):
        """(eye picture, mouth picture, their distances) her face shows now."""
        x, y, w, h = self.face_rect()
        return self.face_of(session.grab(her.left + x, her.top + y, w, h))


class FaceWatch:
    """Her face followed many times a second from before she starts, on a
    thread and through a probe of its own, so that however late a loaded
    machine lets the test see her window, her first moments are seen.

    look: her model's Look; left, top: where her window will stand.
    on_sample(watch, sample), if given, runs on the watching thread right
    after each sample, quick enough to catch a blink: watch.grab() takes
    a copy of the screen through the watcher's probe there.

    A sample is (not taken before, nor after, eye, mouth, eye distance,
    mouth distance), times in time.time() seconds; `painted` is the index
    of the first whose pictures are hers (both distances below 200), until
    which the screen shows what lay there before her."""

    PAINTED = 200

    def __init__(self, session, look, left, top, on_sample=None, interval=0.005):
        self.s = session
        self.look = look
        self.at = (left, top)
        self.on_sample = on_sample
        self.interval = interval
        self.samples = []
        self.painted = None
        self.error = None
        self.probe = e2e.Probe(session)
        self.probe.call("ping", timeout=120)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def start(self):
        self._thread.start()
        return self

    def grab(self, x, y, w, h):
        return self.s.grab(x, y, w, h, probe=self.probe)

    def _run(self):
        fx, fy, fw, fh = self.look.face_rect()
        try:
            while not self._stop.is_set():
                before = time.time()
                rows = self.grab(self.at[0] + fx, self.at[1] + fy, fw, fh)
                after = time.time()
                eye, mouth, eye_d, mouth_d = self.look.face_of(rows)
                sample = (before, after, eye, mouth, eye_d, mouth_d)
                self.samples.append(sample)
                if self.painted is None and max(eye_d, mouth_d) < self.PAINTED:
                    self.painted = len(self.samples) - 1
                if self.on_sample:
                    self.on_sample(self, sample)
                time.sleep(self.interval)
        except Exception as e:  # noqa: BLE001 - handed to the test's own thread
            self.error = e

    def wait_painted(self, timeout=15):
        """The time.time() at which the first sample that shows her face was
        begun."""
        wait_until("her face on the screen", lambda: self.painted is not None or self.error, timeout)
        if self.error:
            raise self.error
        return self.samples[self.painted][0]

    def follow(self, seconds):
        """Watches until `seconds` after her face first showed, then stops;
        returns the samples from that one on."""
        shown = self.wait_painted()
        time.sleep(max(0.0, shown + seconds - time.time()))
        self.stop()
        return self.samples[self.painted:]

    def stop(self):
        self._stop.set()
        self._thread.join(30)
        self.probe.close()
        if self.error:
            raise self.error


def over(src, dst):
    """Straight-alpha source-over of two (r, g, b, a) pixels."""
    sa = src[3] / 255.0 if len(src) > 3 else 1.0
    da = dst[3] / 255.0
    oa = sa + da * (1 - sa)
    if oa <= 0:
        return (0, 0, 0, 0)
    rgb = tuple((s * sa + d * da * (1 - sa)) / oa for s, d in zip(src[:3], dst[:3]))
    return rgb + (oa * 255.0,)


def distance(seen, pic):
    return sum(abs(a - b) for rs, rp in zip(seen, pic) for ps, pp in zip(rs, rp)
               for a, b in zip(ps[:3], pp[:3]))


def rgb_of(colour):
    return (colour & 255, colour >> 8 & 255, colour >> 16 & 255)


def mascot(session):
    """Her window as it is now, shown or hidden."""
    return session.find_window(cls=e2e.MASCOT_CLASS, exstyle=e2e.WS_EX_LAYERED)


def wait_mascot_at(session, left, top, timeout=10):
    return wait_until("her window at (%d, %d)" % (left, top), lambda: (
        lambda w: w if w and w.visible and (w.left, w.top) == (left, top) else None)(mascot(session)),
        timeout)


# ---------------------------------------------------------------------------
# Dialogs, as a user drives them

def controls(session, dialog):
    return {c.id: c for c in session.controls(dialog.hwnd)}


def open_options(session, place=(40, 300)):
    """Tray menu, "Options"; the dialog moved out of her way. Returns the
    dialog and its controls."""
    session.open_tray_menu()
    session.choose("Options")
    dialog = session.wait_window(cls=e2e.MASCOT_CLASS, title="Nopi Options", visible=True)
    if place:
        dialog = session.place_window(dialog.hwnd, *place)
    return dialog, controls(session, dialog)


def set_check(session, dialog, number, on):
    """Clicks a check box until it shows the state wanted."""
    c = controls(session, dialog)[number]
    if c.check != on:
        session.click(*c.center)
        wait_until("box %d %s" % (number, "checked" if on else "cleared"),
                   lambda: controls(session, dialog)[number].check == on, 15)


def choose_in_combo(session, dialog, number, index):
    """Opens a drop-down list with the mouse and moves to the item with the
    keyboard."""
    c = controls(session, dialog)[number]
    session.click(*c.center)
    steps = index - c.selected
    session.keys(*(["down"] * steps if steps > 0 else ["up"] * -steps), "enter")
    wait_until("item %d chosen" % index, lambda: controls(session, dialog)[number].selected == index, 15)


def _palette_picture():
    with open(os.path.join(SOURCE, "assets", "palette.bmp"), "rb") as f:
        return bmp24(f.read())[2]


PALETTE = _palette_picture()


def wait_palette_drawn(session, pal, timeout=20):
    """Waits until the display shows the palette picture where the palette
    window now is. Until then a colour read from the screen there may be
    what the palette showed before it moved, or nothing of it at all, and
    the dialog reads a pixel only when the pointer moves.

    The palette stands over the dialog's right border (its left is the
    dialog's left + 200, the dialog's inner width). That strip is left out:
    which of the two shows there is the system's stacking of an owned
    window over its owner, not the palette's drawing, and under load Wine
    has been seen to keep the palette in front in its own order while the X
    server had the dialog in front."""
    owner = session.window(pal.owner)
    cut = 0
    if owner is not None and owner.top < pal.bottom and pal.top < owner.bottom:
        cut = max(0, min(owner.right - pal.left, len(PALETTE[0])))

    def drawn():
        seen = session.grab(pal.left, pal.top, len(PALETTE[0]), len(PALETTE))
        return all(max(abs(a - b) for a, b in zip(p, q)) <= 2
                   for rs, rp in zip(seen, PALETTE) for p, q in zip(rs[cut:], rp[cut:]))
    try:
        wait_until("the palette drawn at %d, %d" % (pal.left, pal.top), drawn, timeout, interval=0.1)
    except AssertionError as e:
        # Which window stands over which, as Wine has them (topmost first)
        # and as the X server does (xwininfo's children, bottom first).
        order = [(w.hwnd, w.cls, w.title, w.rect) for w in session.windows(visible=True)]
        tree = session.x_tree() if hasattr(session, "x_tree") else None
        raise AssertionError("%s; Wine's windows, topmost first: %s; the X server's in %s" % (e, order, tree))


def palette(session, dialog):
    return session.find_window(cls=e2e.MASCOT_CLASS, visible=True,
                               where=lambda w: w.owner == dialog.hwnd and w.client == (104, 104))


def point_into_palette(session, pal, spot):
    """Moves the pointer onto spot (relative to the palette) once the palette
    shows, by way of the pixel left of it, so that the dialog sees a move
    however the pointer stood; returns the point on the screen."""
    at = (pal.left + spot[0], pal.top + spot[1])
    wait_palette_drawn(session, pal)
    session.move(at[0] - 1, at[1])
    session.move(*at)
    return at


def wait_swatch(session, dialog, at, accept=lambda c: True):
    """The swatch's colour once it shows the palette's colour at `at`, the
    point the pointer came to rest on, and `accept` takes it. Until the
    dialog has seen the pointer there the swatch may show the pixel it
    passed on its way, a few levels off in the palette's gradients."""
    swatch = controls(session, dialog)[5]
    return wait_until("the swatch to show the colour under the pointer", lambda: (
        lambda c: c if accept(c) and c == session.pixel(*at) else None)(session.pixel(*swatch.center)), 15)


def pick_colour(session, dialog, spot, accept):
    """Opens the palette, points at spot (relative to the palette), waits for
    the swatch to show the colour there, which `accept` must take, and
    clicks to close the palette. Returns the swatch's colour."""
    session.click(*controls(session, dialog)[PICK_COLOR].center)
    pal = wait_until("the palette", lambda: palette(session, dialog), 15)
    at = point_into_palette(session, pal, spot)
    picked = wait_swatch(session, dialog, at, accept)
    session.click(*at)
    wait_until("the palette to close", lambda: not palette(session, dialog), 15)
    return picked


def press_and_wait_closed(session, dialog, number, timeout=10):
    session.click(*controls(session, dialog)[number].center)
    wait_until("the dialog to close", lambda: session.window(dialog.hwnd) is None, timeout)


def run_value(session):
    """(type, data) of the Run value "Nopi", or None."""
    return session.reg_query(RUN_KEY, "Nopi").get("Nopi")


def picker(session, control):
    a = session.probe.call("datetime", control.hwnd)
    v = dict(zip(("year", "month", "day", "hour", "minute", "second"), a["time"]))
    v["text"] = a["text"]
    return v


def open_alert(session, item="Set Alert"):
    session.open_tray_menu()
    session.choose(item)
    dialog = session.wait_window(cls=e2e.MASCOT_CLASS, title="Nopi Alert", visible=True)
    return dialog, controls(session, dialog)


def type_into_picker(session, dialog, when):
    """Sets the picker to `when` (a time.struct_time) with the keyboard: a
    click on its leading text gives it the focus with no field selected;
    then each field in turn, the right arrow onto it and its two digits
    typed, so that nothing wraps without carrying as the up and down
    arrows do at a field's end. Returns the picker's value once it shows
    the time."""
    p = controls(session, dialog)[PICKER]
    session.click(p.left + 12, p.center[1])
    for value in (when.tm_hour, when.tm_min, when.tm_mday, when.tm_mon, when.tm_year % 100):
        session.keys("right")
        session.type_text("%02d" % value)
    want = (when.tm_year, when.tm_mon, when.tm_mday, when.tm_hour, when.tm_min, 0)
    # The dialog takes one message a pass, so the keys land a little later.
    return wait_until("the picker at %r" % (want,), lambda: (
        lambda v: v if tuple(v[k] for k in ("year", "month", "day", "hour", "minute", "second")) == want
        else None)(picker(session, p)), 20)


def alert_item(when):
    """The tray menu's text for an alert at `when`."""
    return time.strftime("> %H:%M %d.%m.%y", when)


# ---------------------------------------------------------------------------
# Screenshot sequences

UPDATE = os.environ.get("NOPI_UPDATE_SCREENS") == "1"


class Sequence:
    """Frames of one journey: each a crop of the display, saved in the
    session folder and, with NOPI_UPDATE_SCREENS=1, in docs/journeys/."""

    def __init__(self, session, name):
        self.s = session
        self.name = name
        self.frames = []

    def shot(self, stem, box):
        """box: (left, top, right, bottom) of the display to keep."""
        full = self.s.screenshot("%s-%s-screen.png" % (self.name, stem))
        left, top, right, bottom = box
        w, h = self.s.display.width, self.s.display.height
        left, top = max(0, left), max(0, top)
        right, bottom = min(w, right), min(h, bottom)
        path = os.path.join(self.s.dir, "%s-%s.png" % (self.name, stem))
        subprocess.run(["convert", full, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                        "+repage", path], check=True, timeout=60)
        self.frames.append(path)
        return path

    def grab(self, stem, box, grab=None):
        """A crop taken through the probe, quick enough to catch a blink;
        `grab` (x, y, w, h) takes it another way, a FaceWatch's."""
        left, top, right, bottom = box
        path = os.path.join(self.s.dir, "%s-%s.png" % (self.name, stem))
        save_png(path, (grab or self.s.grab)(left, top, right - left, bottom - top))
        self.frames.append(path)
        return path

    def publish(self):
        if not UPDATE:
            return
        out = os.path.join(SOURCE, "docs", "journeys")
        os.makedirs(out, exist_ok=True)
        for f in self.frames:
            subprocess.run(["cp", f, out], check=True)


def union(*rects, margin=12):
    return (min(r[0] for r in rects) - margin, min(r[1] for r in rects) - margin,
            max(r[2] for r in rects) + margin, max(r[3] for r in rects) + margin)


def save_png(path, rows):
    """Rows of (r, g, b) as an 8-bit RGB PNG."""
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def since(t0):
    return time.time() - t0


# ---------------------------------------------------------------------------
# A clock of her own

LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def clock_ahead(seconds):
    """Environment for a start of Nopi whose wall clock runs `seconds` ahead
    of the machine's (libfaketime); her millisecond tick stays the real one.
    None when libfaketime is not installed."""
    if not os.path.exists(LIBFAKETIME):
        return None
    return {"LD_PRELOAD": LIBFAKETIME, "FAKETIME": "%+ds" % seconds, "FAKETIME_DONT_FAKE_MONOTONIC": "1",
            "FAKETIME_NO_CACHE": "1"}


def bursts(events, gap=0.3):
    """[(first, last)] of the runs of sound whose 10 ms blocks lie less than
    gap seconds apart."""
    out = []
    for t, _ in events:
        if out and t - out[-1][1] < gap:
            out[-1][1] = t
        else:
            out.append([t, t])
    return [tuple(b) for b in out]


# ---------------------------------------------------------------------------
# Another program's window

def open_other_window(session, x, y, w, h, title):
    """A plain window of another program (a one-shot probe.exe of its own, so
    that the session's probe can drag it by its caption as a user would);
    returns it once it is shown and in front. A window manager may keep a
    new window from taking the focus from the one in use; the user then
    clicks into it, as the busy desktop does."""
    session.start_wine(["wine", os.path.join(e2e.winesession.win_dir(), "probe.exe"), "open"]
                       + [str(v) for v in (x, y, w, h)] + [title], "other-window.log",
                       stdout=subprocess.DEVNULL)
    win = session.wait_window(title=title, visible=True, timeout=30)
    if session.wm:
        session.focus(win)
    else:
        # Its show makes it visible a moment before it is the foreground
        # window, which a loaded machine lets the test see.
        session.wait_in_front(win)
    return win


def tray_held_up(session):
    """Another program's icon in the notification area (a one-shot
    probe.exe's), so that Wine's tray window stands before she starts, as a
    user's taskbar does: a window manager activates that window whenever it
    first shows. Returns its owner's hidden Window; close_window() on it
    takes the icon away again."""
    session.start_wine(["wine", os.path.join(e2e.winesession.win_dir(), "probe.exe"), "tray"], "tray-holder.log",
                       stdout=subprocess.DEVNULL)
    holder = session.wait_window(title="Probe tray", timeout=30)
    wait_until("Wine's tray window", lambda: session.find_window(cls=e2e.TRAY_CLASS, visible=True), 15)
    return holder


class FullscreenProgram:
    """A borderless window covering the monitor that holds (x, y), of
    another program (a one-shot probe.exe of its own), in front: as a game
    or a slide show puts one up. window is its Window. close() closes it as
    its user does; end() ends its process, as a game that quits or crashes
    ends, and takes the window with it: nothing is activated after it then,
    and on a desktop without a window manager nothing is in front."""

    def __init__(self, session, x=0, y=0):
        self.s = session
        self.p = session.start_wine(["wine", os.path.join(e2e.winesession.win_dir(), "probe.exe"), "fullscreen",
                                     str(x), str(y)], "fullscreen-program.log", stdout=subprocess.DEVNULL)
        self.window = session.wait_window(title="Fullscreen", visible=True, timeout=30)

    def close(self):
        self.s.close_window(self.window.hwnd)

    def end(self):
        self.p.stop()
        wait_until("its window gone with it", lambda: self.s.window(self.window.hwnd) is None, 15)


def caption_point(w, dx=0):
    """A point on a window's caption, dx right of its middle."""
    border = (w.width - w.client[0]) // 2
    caption = w.height - w.client[1] - border
    return (w.left + w.width // 2 + dx, w.top + max(3, caption // 2))
