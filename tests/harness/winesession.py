"""The test harness's ground: a display, a Wine prefix and a sound file of a
test's own, and the certainty that nothing is left running afterwards.

Standard library only. Used by tests/e2e/nopi_e2e.py and, through its command
line, by run-wine-test.sh:

    python3 winesession.py run [--no-compositor] [--wm] [--screen WxH] [--dpi N] -- PROGRAM.exe ARG...
    python3 winesession.py template     (makes the template prefix, prints its path)

What one session holds, all of it made fresh and removed at the end:
  - an Xvfb display whose number the X server picks itself (-displayfd), so
    parallel tests never collide with each other or with a display the
    machine already had; optionally xcompmgr on it, which Wine needs to show
    per-pixel alpha for real; optionally openbox on it as well, a real
    window manager, with Wine letting it manage the windows that have a
    frame, so that activation, stacking and focus follow its rules;
  - a Wine prefix of its own: a copy of the run's template prefix, made
    once per build tree in build/wine-prefix under a lock. Wine's large
    built-in DLLs are hard links into the template (they are never written),
    everything else is a real copy, so a copy takes well under a second.
    With its own prefix each test also has its own wineserver, and with it
    its own desktop, foreground window, focus and tray: tests in parallel
    can't steal each other's foreground or clicks, and `wineserver -k` ends
    exactly this test's Windows processes;
  - a HOME with an .asoundrc whose default ALSA device is the harness's
    sound card (card_pcm.c), which plays at a card's pace into nothing and
    logs when, by its own clock, it played something that was not silent,
    so a test can tell whether and when anything sounded;
  - a reaper: a detached process that waits for the test process to end in
    any way (even SIGKILL from a ctest timeout) and then stops the session's
    wineserver and X processes and removes the prefix;
  - optionally (screen=Screen(...)) a scale and several monitors: the
    prefix's LogPixels, and monitors that Wine takes from a stand-in for
    libXinerama (xinerama_heads.c) on one Xvfb screen that holds them all.

What Wine 8.0 does with these, as measured here:
  - LogPixels (HKCU\\Control Panel\\Desktop) is the one DPI of the session:
    GetDpiForSystem, GetDpiForWindow, GetDeviceCaps(LOGPIXELSX) and
    GetDpiForMonitor (effective and raw) all answer it, on every monitor;
    the screen keeps its pixels (1280 x 1024 at any value), the system's
    fonts and metrics grow (the message font from 11 to 22 pixels at 192).
    Every process counts as per-monitor aware (awareness 2), with a
    manifest or without, so nothing here can show what the manifest does
    on Windows. WM_DPICHANGED never arrives: no two monitors differ.
  - SHQueryUserNotificationState answers S_OK with 5 (accepts
    notifications) always, even with a window covering the whole screen
    in front: a test of a fullscreen program rests on the window's
    rectangle against its monitor.
  - Monitors: with UseXRandR off (HKCU\\Software\\Wine\\X11 Driver) Wine
    asks Xinerama; the primary monitor (the first head) is put at (0, 0)
    and the others keep their places around it, so one to the left or
    above has negative coordinates. MonitorFromWindow, EnumDisplayMonitors
    and the virtual-screen metrics follow.
"""

import fcntl
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))

# Bumped whenever the template's make-up changes, so old build trees remake it.
TEMPLATE_VERSION = "3"

DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"

# What Wine says when it loses a process's start: it maps the system's
# shared user data page at 0x7ffe0000 into every new process before the
# program's first instruction, and now and then (more often on a loaded
# machine) that address is already taken in the new process. The process
# then ends with status 1, the program never having run. Measured here:
# one start in about four thousand, under the load of three suites
# at once. Such a start is made again (START_TRIES in all); the program
# did nothing yet, so nothing of a test is repeated. The message is on
# Wine's "virtual" channel, which every session's WINEDEBUG keeps on for
# errors.
LOST_START = "failed to map the shared user data"
START_TRIES = 3


def note_lost_start(what, tally=True):
    """Says that Wine lost the start of `what` and that it is started again,
    and counts it in build/test-sessions/lost-starts.log, which outlives
    the tests that passed (unless tally is False)."""
    log("Wine lost the start of %s; starting it again" % what)
    if not tally:
        return
    try:
        base = os.path.join(build_dir(), "test-sessions")
        os.makedirs(base, exist_ok=True)
        with open(os.path.join(base, "lost-starts.log"), "a") as f:
            f.write("%s %s\n" % (time.strftime("%Y-%m-%d %H:%M:%S"), what))
    except OSError:
        pass


def lost_start(text):
    """True when this part of a Wine log (bytes or str) holds the message
    of a start that Wine lost."""
    return (LOST_START.encode() if isinstance(text, bytes) else LOST_START) in text

# Settings of the template prefix: the Windows her users run (10; Wine's
# default is 7), so that what the system says of its version, and every
# path of Wine's that depends on it, is theirs; no crash dialog waiting for
# a click that never comes; sound only through ALSA, so the test's
# .asoundrc decides where it goes; and no window manager expected. The test
# displays have none, and with Wine's default every window with a caption
# is left to one: each time such a window hides (Wine's own tray window,
# when Nopi removes her icon) Wine waits two seconds for the manager's
# answer that never comes.
TEMPLATE_REG = r"""Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine]
"Version"="win10"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Audio"="alsa"

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
"""

# Big files that Wine installs into the prefix and never writes again; a copy
# shares them with the template by hard link.
LINKED_DIRS = ("drive_c/windows/system32", "drive_c/windows/syswow64", "drive_c/windows/winsxs")
LINKED_SUFFIXES = (".dll", ".exe", ".drv", ".sys", ".ocx", ".cpl", ".acm", ".ax", ".tlb", ".nls",
                   ".ds", ".mui", ".msstyles", ".com", ".vxd", ".tsp")


class Screen(tuple):
    """A session's screen: a tuple (width, height) of the X display, as the
    plain (1280, 1024) is, with what Wine is told of it.

        Screen(dpi=144)                          one 1280 x 1024 monitor at 144 dpi
        Screen([(0, 0, 1280, 1024), (-1024, 0, 1024, 768)])
                                                 a second monitor to the left

    monitors: (left, top, width, height) in Windows' screen coordinates, the
    primary first and at (0, 0); the display is as large as their bounding
    box. dpi: the prefix's LogPixels (96 is 100 %).
    """

    def __new__(cls, monitors=((0, 0, 1280, 1024),), dpi=96):
        monitors = [tuple(m) for m in monitors]
        if not monitors or monitors[0][:2] != (0, 0):
            raise ValueError("the primary monitor comes first, at (0, 0): %r" % (monitors,))
        left = min(m[0] for m in monitors)
        top = min(m[1] for m in monitors)
        right = max(m[0] + m[2] for m in monitors)
        bottom = max(m[1] + m[3] for m in monitors)
        self = tuple.__new__(cls, (right - left, bottom - top))
        self.monitors, self.dpi, self.origin = monitors, dpi, (left, top)
        return self

    def heads(self, monitors=None, origin=None):
        """The Xinerama heads, in the display's pixels, of these monitors (or
        other ones, on this display: a monitor unplugged)."""
        ox, oy = origin or self.origin
        return ",".join("%dx%d+%d+%d" % (w, h, x - ox, y - oy) for x, y, w, h in monitors or self.monitors)

    def plain(self):
        """One monitor at 100 %: nothing to tell Wine."""
        return self.dpi == 96 and len(self.monitors) == 1


def xinerama_heads_dir():
    """Where the build put the stand-in libXinerama.so.1."""
    return os.path.join(build_dir(), "harness")


def set_user_values(prefix, key, values):
    """Sets values of a key of the copy's HKEY_CURRENT_USER in its user.reg,
    before any Wine process has read it: ints as dwords, the rest as text."""
    path = os.path.join(prefix, "user.reg")
    with open(path) as f:
        text = f.read()
    header = "[%s]" % key.replace("\\", "\\\\")
    lines = []
    for name, v in values.items():
        lines.append('"%s"=%s' % (name, "dword:%08x" % v if isinstance(v, int) else '"%s"' % v))
    at = text.find("\n" + header + " ")
    if at < 0:
        text += "\n%s 0\n%s\n" % (header, "\n".join(lines))
    else:
        end = text.find("\n\n", at + 1)
        end = len(text) if end < 0 else end
        body = [l for l in text[at + 1:end].split("\n")
                if not any(l.startswith('"%s"=' % name) for name in values)]
        text = text[:at + 1] + "\n".join(body + lines) + text[end:]
    with open(path, "w") as f:
        f.write(text)


def log(msg):
    sys.stderr.write("[harness] %s\n" % msg)
    sys.stderr.flush()


def build_dir():
    b = os.environ.get("NOPI_BUILD")
    if b:
        return os.path.abspath(b)
    return os.path.join(SOURCE, "build")


def win_dir():
    w = os.environ.get("NOPI_WIN_DIR")
    if w:
        return os.path.abspath(w)
    return os.path.join(build_dir(), "win")


def wine_version():
    try:
        return subprocess.run(["wine", "--version"], capture_output=True, text=True,
                              timeout=30).stdout.strip()
    except (OSError, subprocess.SubprocessError):
        return "unknown"


# ---------------------------------------------------------------------------
# The X display

class Display:
    """An Xvfb of the session's own, optionally with xcompmgr on it, and
    optionally openbox (wm=True, with home as its HOME)."""

    def __init__(self, width=1280, height=1024, depth=24, compositor=True, wm=False, home=None):
        self.width, self.height = width, height
        self.procs = []
        r, w = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx%d" % (width, height, depth),
                 "-nolisten", "tcp", "-noreset", "+extension", "Composite"],
                pass_fds=(w,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, start_new_session=True)
        finally:
            os.close(w)
        self.procs.append(self.xvfb)
        number = b""
        deadline = time.time() + 30
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.time()
                if left <= 0 or self.xvfb.poll() is not None:
                    raise RuntimeError("Xvfb did not start")
                ready, _, _ = select.select([r], [], [], left)
                if ready:
                    chunk = os.read(r, 64)
                    if not chunk:
                        raise RuntimeError("Xvfb did not say its display number")
                    number += chunk
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(r)
        self.number = int(number.strip())
        self.name = ":%d" % self.number
        self.compositor = None
        if compositor:
            self.compositor = subprocess.Popen(
                ["xcompmgr", "-d", self.name], stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            self.procs.append(self.compositor)
            # It takes the composite selection at once; a short pause lets the
            # first Wine window be redirected from the start.
            time.sleep(0.2)
            if self.compositor.poll() is not None:
                self.stop()
                raise RuntimeError("xcompmgr did not start on %s" % self.name)
        self.wm = None
        if wm:
            self._start_wm(home)

    def _start_wm(self, home):
        """openbox with Debian's own configuration; returns once it has taken
        the screen, so that the first window is managed from the start."""
        env = dict(os.environ, DISPLAY=self.name)
        if home:
            env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_CACHE_HOME=os.path.join(home, ".cache"))
        self.wm = subprocess.Popen(
            ["openbox", "--sm-disable"], env=env, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(self.wm)
        # A manager owns the selection WM_S0; until it does, a window mapped
        # now would stay unmanaged.
        deadline = time.time() + 30
        while True:
            if self.wm.poll() is not None:
                self.stop()
                raise RuntimeError("openbox did not start on %s" % self.name)
            r = subprocess.run(["xprop", "-display", self.name, "-root", "_NET_SUPPORTING_WM_CHECK"],
                               capture_output=True, text=True, timeout=30)
            if "window id" in r.stdout:
                return
            if time.time() > deadline:
                self.stop()
                raise RuntimeError("openbox did not take the screen on %s" % self.name)
            time.sleep(0.05)

    def pids(self):
        return [p.pid for p in self.procs if p.poll() is None]

    def state(self):
        """One line per process of the display's: running, or how it ended."""
        lines = []
        for name, p in (("Xvfb", self.xvfb), ("xcompmgr", self.compositor), ("openbox", self.wm)):
            if p is not None:
                code = p.poll()
                lines.append("%s (pid %d) %s" % (name, p.pid, "running" if code is None else "ended with %d" % code))
        return lines

    def stop(self):
        for p in reversed(self.procs):
            stop_process(p)
        self.procs = []


def stop_process(p, grace=2.0):
    """Ends one process that we started (and its own process group)."""
    if p is None or p.poll() is not None:
        return
    try:
        os.killpg(p.pid, signal.SIGTERM)
    except OSError:
        try:
            p.terminate()
        except OSError:
            pass
    try:
        p.wait(grace)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except OSError:
            p.kill()
        p.wait(5)


# ---------------------------------------------------------------------------
# The Wine prefix

def template_prefix():
    """The build tree's template prefix, made once and shared by every test of
    every run in this build tree; its stamp names the Wine version."""
    root = build_dir()
    os.makedirs(root, exist_ok=True)
    prefix = os.path.join(root, "wine-prefix")
    stamp_text = "%s\n%s\n" % (wine_version(), TEMPLATE_VERSION)
    stamp = os.path.join(prefix, ".nopi-template")
    with open(os.path.join(root, "wine-prefix.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            with open(stamp) as f:
                if f.read() == stamp_text:
                    return prefix
        except OSError:
            pass
        started = time.time()
        log("making the Wine prefix %s" % prefix)
        shutil.rmtree(prefix, ignore_errors=True)
        work = prefix + ".new"
        shutil.rmtree(work, ignore_errors=True)
        home = tempfile.mkdtemp(prefix="nopi-prefix-home-")
        display = Display(compositor=False)
        env = wine_env(work, display.name, home)
        try:
            run_logged(["wineboot", "-i"], env, 300)
            reg = os.path.join(home, "template.reg")
            with open(reg, "w") as f:
                f.write(TEMPLATE_REG)
            run_logged(["wine", "regedit", "/S", reg], env, 120)
        finally:
            # The server writes the registry out as it ends.
            subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=60)
            subprocess.run(["wineserver", "-w"], env=env, capture_output=True, timeout=60)
            display.stop()
            remove_server_dir(work)
            shutil.rmtree(home, ignore_errors=True)
        # The server's socket directory belongs to the prefix it was made in;
        # each copy makes its own.
        try:
            os.unlink(os.path.join(work, "wineserver"))
        except OSError:
            pass
        with open(os.path.join(work, ".nopi-template"), "w") as f:
            f.write(stamp_text)
        os.rename(work, prefix)
        log("Wine prefix made in %.1f s" % (time.time() - started))
        return prefix


def run_logged(cmd, env, timeout):
    for attempt in range(1, START_TRIES + 1):
        r = subprocess.run(cmd, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                           timeout=timeout)
        if r.returncode == 0 or r.stdout or not lost_start(r.stderr) or attempt == START_TRIES:
            break
        note_lost_start(" ".join(cmd))
    if r.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(cmd), r.returncode, r.stderr[-2000:]))
    return r


def clone_prefix(template, dest):
    """Copies the template to dest: large immutable files as hard links, the
    registry and everything else as real copies."""
    for dirpath, dirnames, filenames in os.walk(template):
        rel = os.path.relpath(dirpath, template)
        target = dest if rel == "." else os.path.join(dest, rel)
        os.makedirs(target, exist_ok=True)
        linked_dir = any(rel == d or rel.startswith(d + "/") for d in LINKED_DIRS)
        for name in dirnames:
            src = os.path.join(dirpath, name)
            if os.path.islink(src):
                os.symlink(os.readlink(src), os.path.join(target, name))
        dirnames[:] = [d for d in dirnames if not os.path.islink(os.path.join(dirpath, d))]
        for name in filenames:
            src = os.path.join(dirpath, name)
            dst = os.path.join(target, name)
            if os.path.islink(src):
                os.symlink(os.readlink(src), dst)
            elif linked_dir and name.lower().endswith(LINKED_SUFFIXES):
                os.link(src, dst)
            else:
                shutil.copy2(src, dst)


def let_wm_manage(prefix):
    """Under a window manager, Wine's default: the manager frames, stacks and
    activates the windows that have a caption or a frame. The template says
    otherwise for the displays without one; the copy's registry is its own,
    and no Wine process has read it yet."""
    path = os.path.join(prefix, "user.reg")
    with open(path) as f:
        text = f.read()
    managed = '"Managed"="N"'
    if managed not in text:
        raise RuntimeError("no Managed setting in %s" % path)
    with open(path, "w") as f:
        f.write(text.replace(managed, '"Managed"="Y"'))


def server_dir_of(prefix):
    """Debian's Wine keeps the server socket in a /tmp/wine-XXXXXX directory
    whose name it writes into the prefix."""
    try:
        with open(os.path.join(prefix, "wineserver")) as f:
            name = f.read().strip()
    except OSError:
        return None
    if not name.startswith("wine-") or "/" in name or len(name) > 32:
        return None
    for base in (os.environ.get("TMPDIR"), "/tmp"):
        if base and os.path.isdir(os.path.join(base, name)):
            return os.path.join(base, name)
    return None


def remove_server_dir(prefix):
    d = server_dir_of(prefix)
    if d:
        shutil.rmtree(d, ignore_errors=True)


def wine_env(prefix, display, home):
    env = dict(os.environ)
    for k in ("WINESERVER", "WINELOADER", "WINEARCH"):
        env.pop(k, None)
    env.update({
        "WINEPREFIX": prefix,
        "WINEDEBUG": os.environ.get("NOPI_WINEDEBUG", "-all") + ",err+virtual",
        "WINEDLLOVERRIDES": DLL_OVERRIDES,
        "DISPLAY": display,
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "LC_ALL": "C.UTF-8",
    })
    env.pop("XAUTHORITY", None)
    env.pop("PULSE_SERVER", None)
    return env


# ---------------------------------------------------------------------------
# The session

# ALSA's default device is the harness's sound card (card_pcm.c): its
# pointer moves with the clock a period at a time, so that Wine writes and
# mixes at its own 10 ms period as on a machine with a sound card, and it
# logs each 10 ms it played that was not silent, stamped by its own clock
# with the machine's time (even for a program that runs with a clock of its
# own, through libfaketime), so that its times compare with the test's.
ASOUNDRC = """pcm_type.nopicard { lib "%(card)s" }
pcm.!default {
    type nopicard
    log "%(log)s"
}
"""


def card_pcm_path(tree=None):
    """Where a native build tree (the build's own by default) puts the card."""
    return os.path.join(tree or build_dir(), "harness", "libasound_module_pcm_nopicard.so")


class WineProcess:
    """A Windows program of a session, started through `wine` with its
    stderr (what Wine says of it) appended to a log, and started again,
    up to START_TRIES starts in all, when Wine loses its start (see
    LOST_START). Its popen is the start of now; wait() and poll() answer
    for the program, not for a start that Wine lost."""

    def __init__(self, session, cmd, log_path, tally=True, **kw):
        self.session, self.cmd, self.log_path, self.kw = session, cmd, log_path, kw
        self.tally = tally
        self.stopped = False
        self.judged = None
        self.cond = threading.Condition()
        self._start()
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _start(self):
        try:
            self.offset = os.path.getsize(self.log_path)
        except OSError:
            self.offset = 0
        with open(self.log_path, "ab") as log_file:
            self.popen = self.session.popen(self.cmd, stderr=log_file, **self.kw)

    def _lost(self):
        try:
            with open(self.log_path, "rb") as f:
                f.seek(self.offset)
                return lost_start(f.read())
        except OSError:
            return False

    def _watch(self):
        for attempt in range(1, START_TRIES + 1):
            p = self.popen
            rc = p.wait()
            with self.cond:
                again = (rc != 0 and attempt < START_TRIES and not self.stopped
                         and not self.session.stopped and self._lost())
                if again:
                    note_lost_start(" ".join(self.cmd), self.tally)
                    self._start()
                self.judged = p
                self.cond.notify_all()
            if not again:
                return

    @property
    def pid(self):
        return self.popen.pid

    def wait(self, timeout=None):
        """The program's exit code; subprocess.TimeoutExpired as Popen.wait."""
        deadline = None if timeout is None else time.time() + timeout
        while True:
            p = self.popen
            p.wait(None if deadline is None else max(0.0, deadline - time.time()))
            with self.cond:
                self.cond.wait_for(lambda: self.judged is p or not self.thread.is_alive(), 10)
                if self.popen is p:
                    return p.returncode

    def poll(self):
        try:
            return self.wait(0)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        with self.cond:
            self.stopped = True
        stop_process(self.popen)


class Session:
    """A display, a prefix, a HOME with a sound file, and a folder for the
    test's files; start() makes them, stop() removes every trace.

    Attributes once started: dir (the session folder), prefix, home,
    sound_log, display (Display), env (the environment for Wine).
    card: the path of the harness's sound card, the build's own
    (card_pcm_path()) unless given.
    """

    def __init__(self, name="test", compositor=True, screen=(1280, 1024), keep=None, wm=False,
                 card=None):
        self.card = card or card_pcm_path()
        self.name = name
        self.compositor = compositor
        self.wm = wm
        self.screen = screen
        self.keep = keep if keep is not None else os.environ.get("NOPI_KEEP") == "1"
        self.display = None
        self.reaper = None
        self.stopped = False
        self.children = []

    def start(self):
        t0 = time.time()
        template = template_prefix()
        t1 = time.time()
        base = os.path.join(build_dir(), "test-sessions")
        os.makedirs(base, exist_ok=True)
        self.dir = tempfile.mkdtemp(prefix=self.name + "-", dir=base)
        self.prefix = os.path.join(self.dir, "prefix")
        self.home = os.path.join(self.dir, "home")
        os.makedirs(self.home)
        self.sound_log = os.path.join(self.dir, "sound.log")
        if not os.path.isfile(self.card):
            raise RuntimeError("no sound card %s: build its tree first (ALSA's headers, "
                               "libasound2-dev, are needed)" % self.card)
        with open(os.path.join(self.home, ".asoundrc"), "w") as f:
            f.write(ASOUNDRC % {"log": self.sound_log, "card": self.card})
        self._start_reaper()
        try:
            clone_prefix(template, self.prefix)
            if self.wm:
                let_wm_manage(self.prefix)
            t2 = time.time()
            self.display = Display(self.screen[0], self.screen[1], compositor=self.compositor,
                                   wm=self.wm, home=self.home)
            self._note_pids(self.display.pids())
            self.env = wine_env(self.prefix, self.display.name, self.home)
            t3 = time.time()
            self._tell_wine_the_screen()
        except BaseException:
            self.stop()
            raise
        self.timings = {"template": t1 - t0, "clone": t2 - t1, "display": t3 - t2}
        if os.environ.get("NOPI_HARNESS_TIMINGS") == "1":
            log("session %s: template %.2f s, clone %.2f s, display %.2f s"
                % (self.dir, t1 - t0, t2 - t1, t3 - t2))
        return self

    # -- processes the session starts ------------------------------------

    def popen(self, cmd, **kw):
        """Starts a program in the session (a Windows program through `wine`).
        Its own process group, so stop() can end it with all it started."""
        kw.setdefault("env", self.env)
        kw.setdefault("stdin", subprocess.DEVNULL)
        kw.setdefault("cwd", self.dir)
        p = subprocess.Popen(cmd, start_new_session=True, **kw)
        self.children.append(p)
        self._note_pids([p.pid])
        return p

    def wine(self, args, timeout=60, check=False):
        """Runs `wine ARGS...` to its end and returns the CompletedProcess."""
        for attempt in range(1, START_TRIES + 1):
            r = subprocess.run(["wine"] + list(args), env=self.env, cwd=self.dir,
                               stdin=subprocess.DEVNULL, capture_output=True, text=True,
                               timeout=timeout)
            if r.returncode == 0 or r.stdout or not lost_start(r.stderr) or attempt == START_TRIES:
                break
            note_lost_start("wine " + " ".join(args))
        if check and r.returncode != 0:
            raise RuntimeError("wine %s failed (%d): %s" % (args, r.returncode, r.stderr[-2000:]))
        return r

    def boot_wine(self):
        """Starts the session's Wine (its server and its own processes: the
        desktop's explorer, services, devices) with the probe's look at the
        windows, and starts it again should Wine lose the start of one of
        them: without its explorer a session has no desktop.

        That probe stays until the session ends, and with it the desktop:
        Wine closes a desktop, and its explorer ends, a second after the last
        program that used it has gone, and the server ends with the last
        program. A program run after a probe that had ended started them all
        again, unchecked, and a start lost then left it without a desktop
        (its first CreateWindow failed). Wine's processes outlive the
        probe's look and hold on to what it was given for its messages, so
        theirs and its go to boot.log in the session folder."""
        probe = os.path.join(win_dir(), "probe.exe")
        log_path = os.path.join(self.dir, "boot.log")
        for attempt in range(1, START_TRIES + 1):
            with open(log_path, "wb") as boot_log:
                p = self.popen(["wine", probe, "serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=boot_log)
            p.stdin.write(b"windows\n")
            p.stdin.flush()
            # Its answer, or the end of its output should its start be lost.
            if select.select([p.stdout], [], [], 120)[0]:
                p.stdout.readline()
            with open(log_path, "rb") as boot_log:
                if not lost_start(boot_log.read()) or attempt == START_TRIES:
                    return
            note_lost_start("Wine's own processes at the session's start")
            stop_process(p)
            self.end_wine()

    def start_wine(self, cmd, log_name, **kw):
        """Starts a Windows program (cmd begins with "wine") whose Wine
        messages go to log_name in the session folder, and starts it again
        should Wine lose its start; returns its WineProcess. tally=False
        leaves such a start out of lost-starts.log."""
        return WineProcess(self, cmd, os.path.join(self.dir, log_name), **kw)

    # -- the screen ----------------------------------------------------------

    def _tell_wine_the_screen(self):
        """The scale and the monitors of a Screen, into the copy's registry and
        the environment of its Wine processes, before the first one starts."""
        screen = self.screen
        if not isinstance(screen, Screen) or screen.plain():
            return
        if screen.dpi != 96:
            set_user_values(self.prefix, "Control Panel\\Desktop", {"LogPixels": screen.dpi})
        if len(screen.monitors) > 1:
            set_user_values(self.prefix, "Software\\Wine\\X11 Driver", {"UseXRandR": "N"})
            self._plug(screen.monitors)

    def _plug(self, monitors):
        lib = xinerama_heads_dir()
        if not os.path.isfile(os.path.join(lib, "libXinerama.so.1")):
            raise RuntimeError("no %s/libXinerama.so.1: build the tree first" % lib)
        paths = [lib] + [p for p in self.env.get("LD_LIBRARY_PATH", "").split(":") if p]
        self.env["LD_LIBRARY_PATH"] = ":".join(paths)
        self.env["NOPI_XINERAMA_HEADS"] = self.screen.heads(monitors)

    def replug(self, monitors):
        """Ends every Windows process of the session and its server, and
        gives the next ones these monitors (some of the Screen's, on the same
        display): a monitor unplugged while the computer was off."""
        self.end_wine()
        self._plug(monitors)

    def end_wine(self):
        """Ends this session's Windows processes and its wineserver."""
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=30)
        subprocess.run(["wineserver", "-w"], env=self.env, capture_output=True, timeout=30)

    # -- cleanup -----------------------------------------------------------

    def _start_reaper(self):
        """A grandchild that outlives us: when the pipe to it closes (our end
        goes with our process, however it ends) it cleans up what is left."""
        r, w = os.pipe()
        pid = os.fork()
        if pid == 0:
            try:
                os.close(w)
                os.setsid()
                if os.fork() != 0:
                    os._exit(0)
                os.dup2(r, 0)
                devnull = os.open(os.devnull, os.O_RDWR)
                os.dup2(devnull, 1)
                os.dup2(devnull, 2)
                os.execv(sys.executable, [sys.executable, os.path.abspath(__file__), "reap", self.dir])
            finally:
                os._exit(1)
        os.close(r)
        os.waitpid(pid, 0)
        self.reaper = w
        os.set_inheritable(w, False)

    def _note_pids(self, pids):
        with open(os.path.join(self.dir, "pids"), "a") as f:
            for p in pids:
                f.write("%d\n" % p)

    def stop(self):
        if self.stopped:
            return
        self.stopped = True
        for p in reversed(self.children):
            stop_process(p)
        if getattr(self, "env", None):
            # Our prefix is ours alone: this ends only this test's Windows
            # processes and its server.
            try:
                subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=30)
                subprocess.run(["wineserver", "-w"], env=self.env, capture_output=True, timeout=30)
            except (OSError, subprocess.SubprocessError):
                pass
        if self.display:
            self.display.stop()
        if getattr(self, "prefix", None):
            remove_server_dir(self.prefix)
            shutil.rmtree(self.prefix, ignore_errors=True)
        if getattr(self, "dir", None) and not self.keep:
            shutil.rmtree(self.dir, ignore_errors=True)
        if self.reaper is not None:
            # Nothing is left for the reaper to end: it must not touch process
            # groups whose numbers may have been given out again.
            try:
                os.unlink(os.path.join(self.dir, "pids"))
            except OSError:
                pass
            os.close(self.reaper)
            self.reaper = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        if exc[0] is not None and getattr(self, "dir", None):
            # A failed test keeps its folder (screenshots, Nopi.ini, logs), never
            # its processes or prefix.
            self.keep = True
            log("kept the failed session's files in %s" % self.dir)
        self.stop()
        return False


def reap(session_dir):
    """Runs detached; returns when stdin closes, then ends whatever the
    session left behind."""
    try:
        while os.read(0, 4096):
            pass
    except OSError:
        pass
    prefix = os.path.join(session_dir, "prefix")
    if os.path.isdir(prefix):
        env = wine_env(prefix, ":0", os.path.join(session_dir, "home"))
        try:
            subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=30)
        except (OSError, subprocess.SubprocessError):
            pass
    try:
        with open(os.path.join(session_dir, "pids")) as f:
            pids = [int(x) for x in f.read().split()]
    except (OSError, ValueError):
        pids = []
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for p in pids:
            try:
                os.killpg(p, sig)
            except OSError:
                pass
        time.sleep(0.5)
    if os.path.isdir(prefix):
        remove_server_dir(prefix)
        shutil.rmtree(prefix, ignore_errors=True)


# ---------------------------------------------------------------------------
# Command line

def main(argv):
    if len(argv) >= 2 and argv[0] == "reap":
        reap(argv[1])
        return 0
    if argv and argv[0] == "template":
        print(template_prefix())
        return 0
    if not argv or argv[0] != "run":
        sys.stderr.write(__doc__)
        return 2
    args = argv[1:]
    compositor = True
    wm = False
    screen = (1280, 1024)
    while args and args[0] != "--":
        a = args.pop(0)
        if a == "--no-compositor":
            compositor = False
        elif a == "--wm":
            wm = True
        elif a == "--screen":
            w, h = args.pop(0).split("x")
            screen = (int(w), int(h))
        elif a == "--dpi":
            screen = Screen([(0, 0) + tuple(screen)], dpi=int(args.pop(0)))
        else:
            sys.stderr.write("unknown option %s\n" % a)
            return 2
    if args and args[0] == "--":
        args.pop(0)
    if not args:
        sys.stderr.write("nothing to run\n")
        return 2
    name = os.path.splitext(os.path.basename(args[0]))[0]
    signal.signal(signal.SIGTERM, lambda *a: sys.exit(143))
    with Session(name=name, compositor=compositor, screen=screen, wm=wm) as s:
        exe = os.path.abspath(args[0])
        s.boot_wine()
        for attempt in range(1, START_TRIES + 1):
            rc, printed, lost = run_forwarded(s, ["wine", exe] + args[1:])
            # A program that ran has printed something: GoogleTest's first
            # line comes before any test.
            if rc == 0 or printed or not lost or attempt == START_TRIES:
                break
            note_lost_start(exe)
        if rc != 0:
            # A failed test program keeps its folder (its sound log and
            # HOME) as a failed e2e test does; what it printed is in
            # ctest's log.
            s.keep = True
            log("kept the failed program's files in %s" % s.dir)
    return rc


def run_forwarded(session, cmd):
    """Runs cmd in the session with its output passed on to ours as it
    comes; returns (exit code, whether it printed anything on stdout,
    whether Wine said it lost a start). Wine's own processes keep the
    pipes open, so their reading goes on until the session ends them."""
    p = session.popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    seen = {"out": False, "lost": False}

    def forward(pipe, to, key):
        tail = b""
        while True:
            chunk = os.read(pipe.fileno(), 65536)
            if not chunk:
                return
            to.write(chunk)
            to.flush()
            if key == "out":
                seen["out"] = True
            elif lost_start(tail + chunk):
                seen["lost"] = True
            tail = chunk[-len(LOST_START):]

    threads = [threading.Thread(target=forward, args=(p.stdout, sys.stdout.buffer, "out"), daemon=True),
               threading.Thread(target=forward, args=(p.stderr, sys.stderr.buffer, "err"), daemon=True)]
    for t in threads:
        t.start()
    rc = p.wait()
    # What the program printed last may be in the pipes yet.
    deadline = time.time() + 2
    while (any(t.is_alive() for t in threads) and time.time() < deadline
           and select.select([p.stdout, p.stderr], [], [], 0.05)[0]):
        time.sleep(0.01)
    return rc, seen["out"], seen["lost"]


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
