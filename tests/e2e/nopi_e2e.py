"""What the e2e tests share: a session with Nopi.exe in a fresh folder under
Wine on a display of its own, the probe to see and touch real Win32 state,
and the files a user would look at. Standard library only.

    import nopi_e2e as e2e

    class FirstStart(e2e.TestCase):          # a unittest.TestCase with self.s
        def test_centred(self):
            nopi = self.s.launch()
            her = self.s.wait_mascot()
            self.assertEqual((her.width, her.height), (150, 99))
            self.s.quit_from_tray()
            self.assertEqual(nopi.wait(10), 0)

    if __name__ == "__main__":
        e2e.main()

Each test method gets a new NopiSession (display, compositing manager,
prefix, HOME with a sound file, folder with a copy of Nopi.exe), and
everything it started is ended when the method returns, passes or fails. A
failed method keeps its folder (screenshots, Nopi.ini) under
build/test-sessions/ and says where; NOPI_KEEP=1 keeps every folder.

Her two models' geometry, as the program has it: MODELS (window size,
anchor offset, face and cloth rectangles, by model number), from
assets/tools/geometry.py, which the pictures are drawn and checked by;
scaled() takes a length of it to a screen's scale.

Other screens: SESSION_OPTIONS = {"screen": e2e.Screen(dpi=144)} gives a
session at 150 % (200 % needs a screen that can have it, as she bounds a
scale by the display's size: e2e.Screen([(0, 0, 1920, 1200)], dpi=192)),
e2e.Screen([(0, 0, 1280, 1024), (-1024, 0, 1024, 768)])
a second monitor to the left (winesession.Screen says how, and what Wine
does with them); monitors() lists what Wine made of it, replug() changes
the monitors between two starts, and fullscreen() puts up a window as a
game or a slide show does.

A busy desktop, as a user's is (NopiSession(busy=True), or NOPI_DESKTOP=busy
for every TestCase): openbox manages the windows (winesession.py), Wine's
own Notepad stands open beside her, and each start of Nopi hands the focus
back to Notepad with a click, so that she is not the active window when
the test begins. The mouse then moves through XTest (xinput.py), which the
window manager sees too; keys still go through the probe.

Every session is as strict about the foreground as Windows, which Wine is
not: the prefix reports Windows 10, and each call by which Nopi takes the
foreground or activates a window is recorded (runtime/win32/activations.h,
through the probe); a test that passed fails when one of them is a call
Windows would refuse her (foreign_activations() says which are allowed).

Under openbox, as measured on this machine: Wine lets the manager manage
every window with a caption and every window once it has been active, she
included (her start activates her), so her drag is the manager's move
(_NET_WM_MOVERESIZE), which follows the X pointer only. Wine names the
button to follow from the queue's key state and, when it then finds that
button up, returns at once without calling the manager's move off: a
release the manager has not seen yet leaves her on the pointer until the
next click. The tray window is a managed window of Wine's explorer, and a
press on her tray icon makes it the foreground window for a moment.

Under Wine, as measured on this machine (Wine 8.0, Xvfb, no window manager):
  - The tray: with no XEMBED tray on the display, Wine's explorer shows the
    icons in its own small window "Wine System Tray" (class
    "__winex11_standalone_tray") at the top-left corner, one child window of
    class "__winex11_tray_icon" per icon. A press there reaches the icon's
    owner as its callback message, exactly as on Windows; click_tray() does
    that. The hidden "Shell_TrayWnd" that explorer also makes has no size.
    (Wine's virtual-desktop mode draws a real taskbar, but shows no per-pixel
    alpha, so the tests don't use it.)
  - Menus: a popup menu is a "#32768" window of the owning process, but Wine
    keeps the menu itself in that process: MN_GETHMENU gives the handle, and
    GetMenuItemCount on it from another process fails. The probe therefore
    reads menus from inside: its hook DLL (probehook.dll, a global
    WH_CALLWNDPROC hook) is loaded by Wine into Nopi when the probe sends the
    menu window a registered message, and reads texts, separators, check
    marks and item rectangles there. Date and time pickers are read the
    same way.
  - Input: the probe's SendInput goes into Wine's hardware input queue: it
    moves the pointer, counts as user input for GetLastInputInfo, shows in
    GetAsyncKeyState and reaches the window under the pointer, including
    Wine's move loop for a drag.
  - Compositing: with xcompmgr on the display, layered windows show
    per-pixel alpha in screenshots; without, half-transparent pixels come
    out over black.
  - Sound: ALSA's default device is the harness's sound card
    (tests/harness/card_pcm.c), which plays at a card's pace (so Wine's
    mixer runs in real time; ALSA's null device alone swallows sound many
    times faster) and logs each 10 ms it played that was not silent, with
    the wall-clock time at which it played it by its own clock, however
    late the log is read. Nopi opens the device only around her clips;
    sound_events(), sound_peak() and wait_sound() tell when she made a
    sound.
"""

import json
import os
import select
import shutil
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("NOPI_SOURCE", os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "harness"))
sys.path.insert(0, os.path.join(SOURCE, "assets", "tools"))

import winesession  # noqa: E402
from winesession import Screen  # noqa: E402,F401
from geometry import MODELS  # noqa: E402,F401


def scaled(length, dpi):
    """A length of her layout at a screen's scale, as the program rounds it:
    to the nearest pixel, halves up (for the positive lengths tests ask)."""
    return (length * dpi * 2 + 96) // 192

# Window styles a test asserts on.
WS_VISIBLE = 0x10000000
WS_POPUP = 0x80000000
WS_CAPTION = 0x00C00000
WS_SYSMENU = 0x00080000
WS_EX_TOPMOST = 0x00000008
WS_EX_TOOLWINDOW = 0x00000080
WS_EX_LAYERED = 0x00080000

MASCOT_CLASS = "NopiWindow"
MENU_CLASS = "#32768"
TRAY_CLASS = "__winex11_standalone_tray"
TRAY_ICON_CLASS = "__winex11_tray_icon"

# Where the busy desktop's Notepad stands: clear of her place on a first
# start, of the tray window, the dialogs and the windows the journeys open.
BUSY_NOTEPAD = (860, 640, 400, 300)

# Two presses on the tray icon closer together than this (Windows' default
# of 500 ms, and some slack) are a double click.
DOUBLE_CLICK_TIME = 0.6


# The calls runtime/win32/activations.h names.
ACTIVATION_CALLS = {1: "show", 2: "foreground"}


class ProbeError(RuntimeError):
    pass


class Window:
    """One window as the probe saw it. rect is (left, top, right, bottom) on
    the screen; client is (width, height) of the client area."""

    def __init__(self, d):
        self.raw = d
        self.hwnd = d["hwnd"]
        self.pid = d["pid"]
        self.cls = d["class"]
        self.title = d["title"]
        self.rect = tuple(d["rect"])
        self.left, self.top, self.right, self.bottom = self.rect
        self.width = self.right - self.left
        self.height = self.bottom - self.top
        self.client = tuple(d["client"])
        self.visible = bool(d["visible"])
        self.enabled = bool(d["enabled"])
        self.iconic = bool(d["iconic"])
        self.zoomed = bool(d["zoomed"])
        self.style = d["style"]
        self.exstyle = d["exstyle"]
        self.owner = d["owner"]
        self.text = d.get("text", self.title)   # controls: the full text
        self.id = d.get("id")                   # controls: the control id
        self.check = d.get("check")             # buttons: BM_GETCHECK
        self.selected = d.get("selected")       # lists: current selection
        self.items = d.get("items")             # lists: their texts

    @property
    def center(self):
        return ((self.left + self.right) // 2, (self.top + self.bottom) // 2)

    def has_exstyle(self, bits):
        return (self.exstyle & bits) == bits

    def has_style(self, bits):
        return (self.style & bits) == bits

    def __repr__(self):
        return "Window(%d %r %r %s%s)" % (self.hwnd, self.cls, self.title, self.rect,
                                          "" if self.visible else " hidden")


class MenuItem:
    """One item of an open popup menu. rect is on the screen."""

    def __init__(self, d):
        self.index = d["index"]
        self.id = d["id"]
        self.text = d["text"]
        self.separator = bool(d["separator"])
        self.checked = bool(d["checked"])
        self.disabled = bool(d["disabled"])
        self.highlighted = bool(d["highlighted"])
        self.rect = tuple(d["rect"])

    @property
    def center(self):
        return ((self.rect[0] + self.rect[2]) // 2, (self.rect[1] + self.rect[3]) // 2)

    def __repr__(self):
        return "MenuItem(%r%s)" % ("-" if self.separator else self.text,
                                   " checked" if self.checked else "")


def _matches(w, cls=None, title=None, visible=None, exstyle=None, pid=None, hwnd=None, where=None):
    return ((cls is None or w.cls == cls) and (title is None or w.title == title)
            and (visible is None or w.visible == visible)
            and (exstyle is None or w.has_exstyle(exstyle))
            and (pid is None or w.pid == pid) and (hwnd is None or w.hwnd == hwnd)
            and (where is None or where(w)))


# The session whose screen a wait that times out saves, as timeout-NN.png
# in its folder: the screen at the moment the test gave up on something.
_watched = None


def wait_for(what, fn, timeout, interval=0.05):
    """Calls fn until it returns something true; returns that, or raises
    AssertionError naming `what` after timeout seconds."""
    deadline = time.time() + timeout
    while True:
        v = fn()
        if v:
            return v
        if time.time() >= deadline:
            if _watched is not None and getattr(_watched, "display", None) and not _watched.stopped:
                try:
                    _watched.timeouts += 1
                    _watched.screenshot("timeout-%02d.png" % _watched.timeouts)
                except (OSError, subprocess.SubprocessError):
                    pass
            raise AssertionError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class Probe:
    """probe.exe in serve mode: one Wine process for the whole session, each
    call one line out and one JSON line back."""

    def __init__(self, session):
        self.log_path = os.path.join(session.dir, "probe.log")
        try:
            self.offset = os.path.getsize(self.log_path)
        except OSError:
            self.offset = 0
        with open(self.log_path, "ab") as log:
            self.p = session.popen(["wine", os.path.join(winesession.win_dir(), "probe.exe"), "serve"],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log)
        self.buf = b""

    def lost_start(self):
        """True when the probe has ended and Wine says it lost its start."""
        return self.p.poll() is not None and self.said_lost_start()

    def said_lost_start(self):
        """True when Wine said on the probe's stderr that it lost a start:
        the probe's own, or that of a process started from it."""
        with open(self.log_path, "rb") as f:
            f.seek(self.offset)
            return winesession.lost_start(f.read())

    def call(self, *args, timeout=20, check=True):
        line = "\t".join(str(a) for a in args) + "\n"
        self.p.stdin.write(line.encode("utf-8"))
        self.p.stdin.flush()
        deadline = time.time() + timeout
        while b"\n" not in self.buf:
            left = deadline - time.time()
            if left <= 0:
                raise ProbeError("probe gave no answer to %r in %.0f s" % (args, timeout))
            ready, _, _ = select.select([self.p.stdout], [], [], left)
            if ready:
                chunk = os.read(self.p.stdout.fileno(), 65536)
                if not chunk:
                    raise ProbeError("probe ended (asked %r)" % (args,))
                self.buf += chunk
        raw, self.buf = self.buf.split(b"\n", 1)
        answer = json.loads(raw.decode("utf-8"))
        if check and not answer.get("ok"):
            raise ProbeError("probe %r: %s" % (args, answer.get("error")))
        return answer

    def close(self):
        try:
            self.call("quit", timeout=5)
        except (ProbeError, OSError, ValueError):
            pass
        for f in (self.p.stdin, self.p.stdout):
            try:
                f.close()
            except OSError:
                pass


class NopiProcess:
    """One start of Nopi.exe: a Wine process whose exit code is Nopi's
    (a winesession.WineProcess, which Wine's lost starts do not count)."""

    def __init__(self, process):
        self.process = process

    @property
    def popen(self):
        return self.process.popen

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout=10):
        """Nopi's exit code; AssertionError if it still runs after timeout s."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("Nopi still runs after %.1f s" % timeout)

    def kill(self):
        self.process.stop()


class NopiSession(winesession.Session):
    """A session with a folder app/ that holds a copy of Nopi.exe.

    ini: text for an app/Nopi.ini written before start (None: no file).
    The attributes of winesession.Session, and app_dir, exe, ini_path.
    """

    def __init__(self, name="e2e", compositor=True, screen=(1280, 1024), ini=None, keep=None, wm=False,
                 busy=False):
        super().__init__(name=name, compositor=compositor, screen=screen, keep=keep, wm=wm or busy)
        self.initial_ini = ini
        self.busy = busy
        self.other = None   # busy: Notepad's window
        self._probe = None
        self._pointer = None
        self._last_tray_click = 0.0

    def start(self):
        super().start()
        try:
            self.app_dir = os.path.join(self.dir, "app")
            os.makedirs(self.app_dir)
            self.exe = os.path.join(self.app_dir, "Nopi.exe")
            shutil.copy2(os.path.join(winesession.win_dir(), "Nopi.exe"), self.exe)
            self.ini_path = os.path.join(self.app_dir, "Nopi.ini")
            if self.initial_ini is not None:
                self.write_ini(self.initial_ini)
            self.shots = 0
            self.timeouts = 0
            global _watched
            _watched = self
            # The probe's start brings up the prefix's wineserver, explorer
            # and devices (about three seconds), and it keeps them up for the
            # whole session: Nopi's own starts are then as quick as a user's.
            t = time.time()
            self.start_probe()
            self.timings["wine"] = time.time() - t
            if os.environ.get("NOPI_HARNESS_TIMINGS") == "1":
                winesession.log("session %s: wine up in %.2f s" % (self.dir, self.timings["wine"]))
            if self.busy:
                self.other = self.open_notepad(*BUSY_NOTEPAD)
        except BaseException:
            # Kept as a failed test's are: the screen as it gave up, and
            # the session's files.
            self.keep = True
            try:
                self.screenshot("failed.png")
            except (OSError, subprocess.SubprocessError):
                pass
            winesession.log("the session did not start; kept its files in %s" % self.dir)
            self.stop()
            raise
        return self

    def start_probe(self):
        """The probe up and answering, and with it the session's Wine: its
        server and its own processes (the desktop's explorer, services,
        devices), which the probe's first look at the windows starts. Should
        Wine lose the start of the probe or of one of its own processes
        (winesession.LOST_START; theirs is said on the probe's stderr, as
        they are started from it), this session's Wine is ended and started
        again: without its explorer a session has no desktop, the screen
        stays black and no window of hers ever shows."""
        for attempt in range(1, winesession.START_TRIES + 1):
            try:
                answer = self.probe.call("ping", timeout=120)
                self.probe.call("windows", timeout=120)
                if not self._probe.said_lost_start():
                    return answer
                if attempt == winesession.START_TRIES:
                    raise ProbeError("Wine lost the start of one of its own processes")
                winesession.note_lost_start("one of Wine's own processes at the session's start")
            except ProbeError:
                if attempt == winesession.START_TRIES or not self._probe.lost_start():
                    raise
                winesession.note_lost_start("the probe")
            self._probe.close()
            self._probe = None
            self.end_wine()

    def stop(self):
        if self._probe:
            # Her record is the probe's: read while it still answers.
            try:
                self.activation_faults = self.foreign_activations()
            except (ProbeError, OSError, ValueError):
                pass
            self._probe.close()
            self._probe = None
        if self._pointer:
            self._pointer.close()
            self._pointer = None
        super().stop()

    def __exit__(self, *exc):
        super().__exit__(*exc)
        if exc[0] is None:
            self.check_activations()
        return False

    # -- the foreground, as strictly as Windows keeps it ----------------------

    def activations(self):
        """Every call by which a Nopi process of the session took the
        foreground or activated a window, oldest first: dicts of process,
        tick, call ("show" or "foreground"), window (her window's number,
        -1 for another program's), front, answering, input and first
        (runtime/win32/activations.h)."""
        a = self.probe.call("activations")
        entries = a["entries"]
        for e in entries:
            e["call"] = ACTIVATION_CALLS.get(e["call"], e["call"])
        if a["count"] > len(entries):
            entries.append({"call": "lost", "count": a["count"] - len(entries)})
        return entries

    def foreign_activations(self):
        """Those that Windows would refuse her: it lets a process set the
        foreground only while that process is the foreground process, was
        started by it, received the last input event, or while no window
        is in front (SetForegroundWindow on Microsoft Learn). Wine lets any
        process. Hers are allowed at her window's first show at start-up, as
        the design has it (the user, or the shell at logon, started her),
        while her process holds the foreground or none does, while the last
        input was hers (a click on a dialog's button that closes it), and on
        the pass that answers a press of the user's on her or her tray icon
        (for which the shell lets the icon's program take it)."""
        return [e for e in self.activations()
                if e["call"] == "lost" or not (e["first"] or e["front"] or e["input"] or e["answering"])]

    def check_activations(self):
        """AssertionError when she took the foreground in a way Windows
        would refuse (read when the session stopped)."""
        faults = getattr(self, "activation_faults", None)
        if faults:
            raise AssertionError("she took the foreground as Windows would not let her: %r" % faults)

    # -- Nopi --------------------------------------------------------------

    def launch(self, env=None, cwd=None, exe=None, hand_back=True):
        """Starts Nopi.exe from its folder (or with `cwd` as its working
        folder), with `env` (a dict) added to the session's environment for
        this start only; returns a NopiProcess. On a busy desktop it returns
        once she is up and Notepad has the focus again (or after 15 s
        without her), unless hand_back is False: then at once, as
        everywhere else."""
        # What Wine says of her goes to nopi.log (NOPI_WINEDEBUG says what
        # more than its errors of a lost start).
        exe = exe or self.exe
        nopi = NopiProcess(self.start_wine(["wine", exe], "nopi.log",
                                           cwd=cwd or os.path.dirname(exe),
                                           env=dict(self.env, **(env or {})),
                                           stdout=subprocess.DEVNULL))
        if self.busy and hand_back:
            try:
                self.wait_mascot()
            except AssertionError:
                return nopi
            self.focus(self.other)
        return nopi

    def wait_mascot(self, timeout=15):
        """MascotWindow once it is visible: Nopi's layered window."""
        return self.wait_window(cls=MASCOT_CLASS, exstyle=WS_EX_LAYERED, visible=True,
                                timeout=timeout)

    def about_window(self):
        return self.find_window(cls=MASCOT_CLASS, title="About Nopi")

    def quit_from_tray(self):
        """Opens TrayMenu from the tray icon and chooses "Quit"."""
        self.open_tray_menu()
        self.choose("Quit")

    def open_tray_menu(self, button="left", timeout=15):
        """Presses the tray icon and returns the items of the menu it opens.
        A press within the double-click time of the one before is a double
        click, which opens nothing; this waits that time out first."""
        time.sleep(max(0.0, self._last_tray_click + DOUBLE_CLICK_TIME - time.time()))
        self.click_tray(button=button)
        return self.wait_menu(timeout)

    def open_mascot_menu(self, at=None, timeout=15):
        """Holds the right button down on her (at her centre unless `at`
        says where) until her short menu opens, lets go, and returns its
        items."""
        if at is None:
            at = self.wait_mascot().center
        self.press(at[0], at[1], "right")
        try:
            return self.wait_menu(timeout)
        finally:
            self.release(at[0], at[1], "right")

    def close_menu(self, timeout=15):
        """Escape, and the open popup menu closed."""
        self.keys("escape")
        wait_for("the menu to close", lambda: not self.menus(), timeout)

    # -- the settings file -------------------------------------------------

    def write_ini(self, text):
        """Writes app/Nopi.ini: a str (lines end as written) or a dict of
        key to value, written as "Key = value" lines ending CRLF."""
        if isinstance(text, dict):
            text = "".join("%s = %s\r\n" % (k, v) for k, v in text.items())
        with open(self.ini_path, "wb") as f:
            f.write(text.encode("latin-1") if isinstance(text, str) else text)

    def ini_bytes(self):
        """The file's bytes, or None when there is none."""
        try:
            with open(self.ini_path, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def ini(self):
        """The file as a dict of key to value text, or None."""
        b = self.ini_bytes()
        if b is None:
            return None
        d = {}
        for line in b.decode("latin-1").splitlines():
            if " = " in line:
                k, v = line.split(" = ", 1)
                d[k] = v
        return d

    # -- the registry ------------------------------------------------------

    def reg_query(self, key, value=None):
        """`wine reg query KEY [/v VALUE]`: a dict of value name to (type,
        data), or {} when the key or value is missing."""
        args = ["reg", "query", key] + (["/v", value] if value is not None else [])
        r = self.wine(args, timeout=60)
        out = {}
        if r.returncode != 0:
            return out
        for line in r.stdout.splitlines():
            # "    name    REG_SZ    data": fields apart by four blanks, so a
            # name or data with single blanks in it stays whole.
            parts = line.strip().split("    ", 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                out[parts[0]] = (parts[1], parts[2] if len(parts) > 2 else "")
        return out

    # -- the probe ---------------------------------------------------------

    @property
    def probe(self):
        if self._probe is None:
            self._probe = Probe(self)
        return self._probe

    def windows(self, **filters):
        """Top-level windows, topmost first, that match every filter given:
        cls, title, visible, exstyle (all bits set), pid, hwnd, where (a
        function of the Window)."""
        ws = [Window(d) for d in self.probe.call("windows")["windows"]]
        return [w for w in ws if _matches(w, **filters)]

    def find_window(self, **filters):
        ws = self.windows(**filters)
        return ws[0] if ws else None

    def window(self, hwnd):
        """The window now, or None when it no longer exists."""
        a = self.probe.call("window", hwnd, check=False)
        return Window(a["window"]) if a.get("ok") else None

    def wait_window(self, timeout=10, **filters):
        return wait_for("a window %r" % filters, lambda: self.find_window(**filters), timeout)

    def wait_no_window(self, timeout=10, **filters):
        wait_for("no window %r" % filters, lambda: not self.windows(**filters), timeout)

    def controls(self, hwnd):
        """The child windows (controls) of a window, with text, id, check
        state, list items and selection."""
        return [Window(d) for d in self.probe.call("controls", hwnd)["controls"]]

    def menus(self):
        """The open popup menus, topmost first, each a pair of the probe's
        dict (hwnd, rect, menu) and its [MenuItem]. A menu that closes while
        it is being read is left out."""
        return [(m, [MenuItem(i) for i in m["items"]]) for m in self.probe.call("menus")["menus"]
                if m["items"]]

    def wait_menu(self, timeout=15):
        """The items of the open popup menu (the topmost if several)."""
        return wait_for("an open popup menu", lambda: (self.menus() or [(None, None)])[0][1],
                        timeout)

    def choose(self, text, timeout=15):
        """Clicks the item `text` of the open popup menu, and returns once
        the menu has closed and its owner's thread has acted on the choice.

        The owner acts on the choice as the menu closes, and answers a
        message sent to it only from its next poll after that. Without
        that wait a test that looked at her tray menu right after a choice
        could see, on a loaded machine, the menu of before the choice."""
        m, items = wait_for("an open popup menu", lambda: (self.menus() or [None])[0], timeout)
        for i in items:
            if i.text == text and not i.separator:
                popup = self.window(m["hwnd"])
                self.click(*i.center)
                wait_for("the menu to close", lambda: (
                    lambda w: w is None or not w.visible)(self.window(m["hwnd"])), timeout)
                if popup is not None and popup.owner:
                    self.probe.call("send", popup.owner, 0, check=False)   # WM_NULL
                return i
        raise AssertionError("no item %r in the open menu: %r" % (text, items))

    def tray_icons(self):
        """The tray icons' windows in Wine's own tray window."""
        tray = self.find_window(cls=TRAY_CLASS)
        if tray is None:
            return []
        return [c for c in self.controls(tray.hwnd) if c.cls == TRAY_ICON_CLASS and c.visible]

    def click_tray(self, button="left", index=0, timeout=10):
        """Presses and releases a button on a tray icon (the first one unless
        index says otherwise)."""
        icons = wait_for("a tray icon", lambda: self.tray_icons()[index:index + 1], timeout)
        self.click(*icons[0].center, button=button)
        self._last_tray_click = time.time()   # open_tray_menu waits the double-click time out

    # -- input ---------------------------------------------------------------
    # Without a window manager through the probe's SendInput, into Wine's
    # queue; with one through XTest, which the manager sees as well.

    @property
    def x_pointer(self):
        """The display's pointer through XTest, or None without a manager."""
        if self._pointer is None and self.wm:
            import xinput
            self._pointer = xinput.XPointer(self.display.name)
        return self._pointer

    def _settle(self):
        # What the probe's commands end with: the pointer as Wine has it,
        # once Wine has taken in what the X server was told.
        self.probe.call("sleep", 20)

    def move(self, x, y):
        if self.x_pointer:
            self.x_pointer.move(x, y)
            return self._settle()
        return self.probe.call("move", x, y)

    def press(self, x, y, button="left"):
        if self.x_pointer:
            self.x_pointer.move(x, y)
            time.sleep(0.02)
            self.x_pointer.button(button, True)
            return self._settle()
        return self.probe.call("down", x, y, button)

    def release(self, x, y, button="left"):
        if self.x_pointer:
            self.x_pointer.move(x, y)
            time.sleep(0.02)
            self.x_pointer.button(button, False)
            return self._settle()
        return self.probe.call("up", x, y, button)

    def click(self, x, y, button="left", held=0.08):
        """A press and release; `held` seconds between them (XTest only),
        about as long as a hand holds a button."""
        if self.x_pointer:
            self.x_pointer.click(x, y, button, held=held)
            return self._settle()
        return self.probe.call("click", x, y, button)

    def double_click(self, x, y, button="left"):
        if self.x_pointer:
            self.x_pointer.click(x, y, button, times=2)
            return self._settle()
        return self.probe.call("dblclick", x, y, button)

    def drag(self, x1, y1, x2, y2, button="left", steps=10, step_ms=20):
        if self.x_pointer:
            self.x_pointer.drag(x1, y1, x2, y2, button, steps, step_ms)
            return self._settle()
        return self.probe.call("drag", x1, y1, x2, y2, button, steps, step_ms)

    def keys(self, *names):
        """Presses and releases keys in turn: "enter", "escape", "tab",
        "down", "a", "alt+f4", or a virtual-key number."""
        return self.probe.call("keys", *names)

    def type_text(self, text):
        return self.probe.call("type", text)

    def pointer(self):
        a = self.probe.call("pointer")
        return (a["x"], a["y"])

    def idle(self):
        """(tick, last input tick) as Wine reports them."""
        a = self.probe.call("idle")
        return (a["tick"], a["lastinput"])

    def hold_file(self, path, share="r", lock=False):
        """Keeps a file (a path on this side) open in a Wine process of the
        session, as another program would, sharing it for what `share`
        names: "r" read, "w" write, "d" delete, "" nothing; with `lock`,
        also locks all of it. One file at a time."""
        args = ["hold", "Z:" + os.path.abspath(path).replace("/", "\\"), share]
        self.probe.call(*(args + ["lock"] if lock else args))

    def release_file(self):
        self.probe.call("release")

    def modules(self, pid):
        """The full paths of the modules loaded in Windows process `pid`."""
        return self.probe.call("modules", pid)["modules"]

    def foreground(self):
        return self.probe.call("foreground")["hwnd"]

    def screen_size(self):
        a = self.probe.call("screen")
        return (a["width"], a["height"])

    # -- other windows -------------------------------------------------------

    def open_notepad(self, x, y, w, h):
        """Wine's Notepad, another program's window, moved to (x, y) with
        size w x h, shown and active; returns its Window."""
        for attempt in range(1, winesession.START_TRIES + 1):
            notepad = self.start_wine(["wine", "notepad"], "notepad.log", stdout=subprocess.DEVNULL)
            pad = self.wait_window(cls="Notepad", visible=True, timeout=30)
            self.place_window(pad.hwnd, x, y, w, h)
            pad = wait_for("Notepad at %d, %d" % (x, y), lambda: (
                lambda v: v if v and (v.left, v.top, v.width, v.height) == (x, y, w, h) else None)(
                    self.window(pad.hwnd)), 15)
            if not self.wm or attempt == winesession.START_TRIES:
                break
            # Under load, three times in some forty runs, Wine had Notepad
            # shown and in front while its X window stayed unmapped at the
            # size it was made with and the manager managed no window at all
            # (x-windows-*.txt keeps what the X server had). Nothing can be
            # clicked then: such a Notepad is ended and started again.
            try:
                wait_for("Notepad shown on the display", lambda: self.x_shown(pad), 15)
                break
            except AssertionError:
                winesession.note_lost_start("Notepad, which the X server never showed (%s)" % self.x_tree())
                notepad.stop()
                self.wait_no_window(cls="Notepad", timeout=15)
        self.focus(pad)
        return pad

    def focus(self, w, timeout=15):
        """Gives the focus to another program's window as a user does: a
        click into its client area, away from its menu bar; and, under a
        window manager, once more whenever the manager activates another
        window after the click, as a user clicks again when something took
        the focus away. (Her start shows Wine's tray window, which the
        manager may activate some time later, or not at all; a loaded
        manager did so after the click and kept it.)"""
        at = (w.left + w.width // 2, w.bottom - w.height // 4)
        t0 = time.time()
        trace = []   # what was in front, and when: said if the wait gives up
        if self.wm:
            # Wine has a window shown before the manager has mapped it; a
            # click there meanwhile reaches no window at all.
            try:
                wait_for("%r shown on the display where it is clicked" % w, lambda: (
                    lambda r: r and r[0] <= at[0] < r[2] and r[1] <= at[1] < r[3])(self.x_shown(w)), timeout)
            except AssertionError as e:
                raise AssertionError("%s; the display's windows are in %s" % (e, self.x_tree()))
            trace.append("%.2f shown by the manager" % (time.time() - t0))
        self.click(*at)
        trace.append("%.2f click" % (time.time() - t0))
        active = [self.manager_active()[0] if self.wm else None]
        seen = [None]
        checked = [t0]

        def came_to_front():
            if self.in_front(w):
                return True
            now, title = self.manager_active() if self.wm else (None, None)
            state = (self.foreground(), now, title)
            if state != seen[0]:
                seen[0] = state
                trace.append("%.2f foreground %s, manager's active %s %r" % ((time.time() - t0,) + state))
            if self.wm and time.time() - checked[0] > 2.0:
                checked[0] = time.time()
                if self.x_pointer.grabbed():
                    trace.append("%.2f the pointer is grabbed" % (time.time() - t0))
            if self.wm and now != active[0]:
                active[0] = now
                if now and title != w.title:
                    self.click(*at)
                    trace.append("%.2f click" % (time.time() - t0))
            return False
        try:
            wait_for("%r in front" % w, came_to_front, timeout)
        except AssertionError as e:
            if self.wm:
                trace.append("the display's windows are in %s" % self.x_tree())
            raise AssertionError("%s; %s" % (e, "; ".join(trace)))

    def x_shown(self, w):
        """(left, top, right, bottom) of the X window that shows w (found by
        its title) once the X server has it viewable; None until then."""
        r = subprocess.run(["xwininfo", "-display", self.display.name, "-name", w.title],
                           capture_output=True, text=True, timeout=30)
        if "Map State: IsViewable" not in r.stdout:
            return None
        v = dict((k.strip(), x.strip()) for k, _, x in (l.partition(":") for l in r.stdout.splitlines()))
        try:
            left, top = int(v["Absolute upper-left X"]), int(v["Absolute upper-left Y"])
            return (left, top, left + int(v["Width"]), top + int(v["Height"]))
        except (KeyError, ValueError):
            return None

    def keep_state(self):
        """Saves in the session folder what a failure's screenshot can't
        tell: whether the display's own processes still run (without
        xcompmgr the screen is black and layered windows show nothing),
        the X server's windows, and Wine's, as the probe sees them."""
        path = os.path.join(self.dir, "state.txt")
        with open(path, "w") as f:
            f.write("\n".join(self.display.state()) + "\n\n")
            try:
                f.write("Wine's foreground window: %s\n" % self.foreground())
                f.write("Wine's windows, topmost first:\n")
                for d in self.probe.call("windows", timeout=30)["windows"]:
                    f.write("%s\n" % json.dumps(d))
            except (ProbeError, OSError, subprocess.SubprocessError) as e:
                f.write("the probe did not answer: %s\n" % e)
        self.x_tree()
        return path

    def x_tree(self):
        """Saves the X server's tree of windows (xwininfo -tree, with their
        map state) in the session folder and returns the file's path."""
        path = os.path.join(self.dir, "x-windows-%.0f.txt" % (time.time() * 1000))
        with open(path, "w") as f:
            subprocess.run(["xwininfo", "-display", self.display.name, "-root", "-tree"],
                           stdout=f, stderr=subprocess.STDOUT, timeout=30)
            f.write("\n")
            subprocess.run(["xprop", "-display", self.display.name, "-root"],
                           stdout=f, stderr=subprocess.STDOUT, timeout=30)
        return path

    def in_front(self, w):
        """True when w is the foreground window; under a window manager
        also the manager's active window. Wine makes a window the foreground
        window at once and asks the manager to activate it, which a loaded
        manager does later: until then the manager may still hand the
        focus back to the window it had."""
        if self.foreground() != w.hwnd:
            return False
        return not self.wm or self.manager_active()[1] == w.title

    def manager_active(self):
        """(X window id, title) of the window manager's active window;
        (None, None) when it has none."""
        r = subprocess.run(["xprop", "-display", self.display.name, "-root", "_NET_ACTIVE_WINDOW"],
                           capture_output=True, text=True, timeout=30)
        active = r.stdout.split()[-1] if r.stdout.split() else ""
        if not active.startswith("0x") or int(active, 16) == 0:
            return (None, None)
        r = subprocess.run(["xprop", "-display", self.display.name, "-id", active, "WM_NAME"],
                           capture_output=True, text=True, timeout=30)
        name = r.stdout.split(" = ", 1)[1].strip() if " = " in r.stdout else ""
        return (active, name[1:-1] if name.startswith('"') and name.endswith('"') else name)

    def wait_in_front(self, w, timeout=15):
        wait_for("%r in front" % w, lambda: self.in_front(w), timeout)

    def open_window(self, x, y, w, h, title="Probe window"):
        """A plain overlapped test window of the probe's, shown and made the
        foreground window; returns its Window."""
        return Window(self.probe.call("open", x, y, w, h, title)["window"])

    def fullscreen(self, x=0, y=0, topmost=False):
        """A borderless window of the probe's covering the whole monitor that
        holds (x, y), in front, as a fullscreen program has it; returns its
        Window. close_window() ends it."""
        return Window(self.probe.call("fullscreen", x, y, "topmost" if topmost else "")["window"])

    def place_window(self, hwnd, x, y, w=0, h=0):
        """Moves (and, with w and h, sizes) any window."""
        return Window(self.probe.call("place", hwnd, x, y, w, h)["window"])

    def show_window(self, hwnd, how):
        """how: max, min, restore, hide, show, normal, noactivate."""
        return Window(self.probe.call("show", hwnd, how)["window"])

    def bring_to_front(self, hwnd):
        return self.probe.call("front", hwnd)["hwnd"]

    def close_window(self, hwnd):
        return self.probe.call("close", hwnd)

    # -- the monitors ------------------------------------------------------------

    def monitors(self):
        """Wine's monitors: dicts of rect and work (left, top, right, bottom),
        primary and dpi, the primary first."""
        ms = self.probe.call("monitors")["monitors"]
        return sorted(ms, key=lambda m: not m["primary"])

    def replug(self, monitors):
        """Ends Nopi, the probe and every other Windows process of the
        session, and gives the next ones these monitors (a subset of the
        session's Screen): a monitor unplugged while she was not running."""
        if self._probe:
            self._probe.close()
            self._probe = None
        super().replug(monitors)
        self.start_probe()

    # -- what the screen shows -------------------------------------------------

    def pixel(self, x, y):
        """(r, g, b) of a screen pixel as Wine reads it."""
        return tuple(self.probe.call("pixel", x, y)["rgb"])

    def grab(self, x, y, w, h, probe=None):
        """A screen rectangle as Wine reads it, in one copy: a list of rows,
        each a list of (r, g, b). Quick enough to follow a blink. `probe`:
        another Probe of the session's, for a thread of a test's own."""
        a = (probe or self.probe).call("grab", x, y, w, h)
        b = bytes.fromhex(a["rgb"])
        return [[tuple(b[(r * w + c) * 3:(r * w + c) * 3 + 3]) for c in range(w)] for r in range(h)]

    def screenshot(self, name=None):
        """Saves the whole display as a PNG in the session folder (or at
        name if it is a path) and returns the path."""
        if name is None:
            self.shots += 1
            name = "shot%02d.png" % self.shots
        path = name if os.path.isabs(name) else os.path.join(self.dir, name)
        subprocess.run(["import", "-display", self.display.name, "-window", "root", path],
                       check=True, capture_output=True, timeout=60)
        return path

    def screen_rgb(self):
        """The display as X sees it (with compositing): (width, height,
        bytes of RGB, row by row)."""
        r = subprocess.run(["import", "-display", self.display.name, "-window", "root",
                            "-depth", "8", "rgb:-"], check=True, capture_output=True, timeout=60)
        return (self.display.width, self.display.height, r.stdout)

    # -- sound ---------------------------------------------------------------

    def sound_events(self, since=0.0):
        """[(time, peak)] for every 10 ms of sound that was not silent, at
        or after wall-clock time `since` (time.time()); peak is 0..32767."""
        out = []
        try:
            with open(self.sound_log) as f:
                for line in f:
                    parts = line.split()
                    if len(parts) >= 2 and float(parts[0]) >= since:
                        out.append((float(parts[0]), int(parts[1])))
        except (OSError, ValueError):
            pass
        return out

    def sound_peak(self, since=0.0):
        """The loudest peak (0..32767) heard at or after `since`; 0 for none."""
        return max((p for _, p in self.sound_events(since)), default=0)

    def wait_sound(self, timeout=10, since=0.0, threshold=1000):
        """The wall-clock time of the first sound above threshold at or
        after `since`; AssertionError after timeout seconds without one."""
        def first():
            return next((t for t, p in self.sound_events(since) if p >= threshold), None)
        return wait_for("a sound above %d" % threshold, first, timeout)


class TestCase(unittest.TestCase):
    """A unittest.TestCase whose every test method has a fresh NopiSession
    as self.s, started in setUp and stopped however the method ends. Set
    SESSION_OPTIONS (a dict of NopiSession arguments) on the class to change
    the screen, leave the compositor out or ask for a busy desktop;
    NOPI_DESKTOP=busy in the environment asks for one for every class. A
    method that needs a Nopi.ini before start calls self.s.write_ini()
    before self.s.launch()."""

    SESSION_OPTIONS = {}

    def setUp(self):
        name = "%s.%s" % (type(self).__name__, self._testMethodName)
        options = dict(self.SESSION_OPTIONS)
        if os.environ.get("NOPI_DESKTOP") == "busy":
            options["busy"] = True
        self.s = NopiSession(name=name, **options)
        self.s.start()
        self.addCleanup(self._stop_session)

    def _failed(self):
        result = getattr(self._outcome, "result", None)
        for test, _ in list(getattr(result, "failures", [])) + list(getattr(result, "errors", [])):
            if test is self or getattr(test, "test_case", None) is self:
                return True
        return False

    def _stop_session(self):
        if self._failed():
            self.s.keep = True
            # What the screen showed when the test gave up.
            try:
                self.s.screenshot("failed.png")
                self.s.keep_state()
            except (OSError, subprocess.SubprocessError, ProbeError):
                pass
            winesession.log("kept the failed test's files in %s" % self.s.dir)
        self.s.stop()
        # Every test runs on a desktop as strict about the foreground as
        # Windows: one that passed fails for a foreground Windows would
        # have refused her.
        if not self._failed():
            self.s.check_activations()


def main():
    """Runs the module's tests; the exit status is what ctest looks at."""
    unittest.main(verbosity=2)
