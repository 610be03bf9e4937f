#!/usr/bin/env python3
"""What Nopi costs, side by side with what the design itself costs, at 100,
125, 150 and 200 %.

Run by hand from the source tree (it is no test and passes or fails nothing):

    python3 bench/run.py                 # the full run, about 40 minutes
    python3 bench/run.py --quick         # a short run to try the script

It builds what it needs (two build trees of its own under build/bench), runs
the Wine programs in the test harness's sessions (tests/harness/winesession.py),
each on a 1920 x 1200 display at one of the four scales, and prints one
table. Each figure is the median over repeated runs; each ratio is taken
between two programs measured at the same time and scale, and its median
and range are reported.

  0. Requests: what each program asks the wineserver, request by request
     and per pass, traced by the server itself: her idle pass, hers while
     she sits on a window, and the floor's (bench_floor.exe), which must
     ask what her idle pass asks.
  1. Idle: the CPU time of a session's processes over a minute without
     input, for Nopi.exe, Nopi.exe sitting on a window that she follows
     (one told of by nothing, as Wine tells, and one that tells of its
     changes as Windows does),
     the floor with one layered window of her size, and the same floor
     playing her clips when she plays them (it follows her session's sound
     card), at every scale, all at the same time, each in a session of its
     own (display, prefix, wineserver, a sound card at a card's pace), the
     sessions of a scale rotating from run to run. Counted: the Windows
     program, its wineserver, and the X server with its compositor, which
     draw what she pushes; the prefix's other Wine processes and the sound
     sink apart.
  2. Start-up: from the process's start to its first frame on screen, as the
     X server shows it (bench_frameprobe), against bench_minwin.exe, which
     opens one layered window and pushes one frame of her size; interleaved
     starts at every scale.
  3. One frame: ComposeFrame alone, per model, at every scale, interleaved
     with the bare UpdateLayeredWindow push of a finished picture of the
     same size (bench_frame.exe).
  4. Memory: the private memory and the proportional set (PSS) of the
     Windows process, sampled through each idle run, beside its peak
     resident size, and the size of Nopi.exe.
  5. The portable steps alone: instructions per pass counted by callgrind
     in bench_passes, natively, over the benchmark's stand-in system.
  6. Following a window: how soon after another program's window moves or
     comes to the front her window has moved with it (bench_mover.exe),
     where she asks on every pass and where the window tells of each
     change, as Windows tells of every window's.
"""

import argparse
import collections
import datetime
import mmap
import os
import platform
import re
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
PASS_MS = 5.0
CLK_TCK = os.sysconf("SC_CLK_TCK")
# A Nopi ended from outside leaves her tray icon behind for the prefix's
# explorer to clear, and a program started meanwhile may wait for explorer
# before it can open a window. Every start waits this long after the
# previous program ended.
AFTER_KILL_S = 3.0
# --nopi: another build of Nopi.exe to measure in place of the tree's own.
NOPI_EXE = None

# The scales, as the sessions' LogPixels, and the one display they share:
# large enough for 200 % (runtime's DpiTheDisplayCanHave leaves a display
# 800 x 600 effective pixels at least).
SCALES = (96, 120, 144, 192)
SCREEN = (1920, 1200)
# The scales at which the goals are judged, and at which following a
# window is timed.
GOAL_SCALES = (96, 144)
FOLLOW_SCALES = GOAL_SCALES

# Idle and memory are held against the floor with one window: a window is
# the least that any program of this design shows.
GOALS = {
    "idle_ratio": 1.10,
    "snapping_ratio": 1.15,
    "startup_ratio": 1.5,
    "frame_ratio": 1.25,
    "private_extra_mb": 4.0,
    "exe_bytes": 1024 * 1024,
    "idle_pass_ir": 1500,
}


def pct(dpi):
    return "%d %%" % round(dpi * 100 / 96.0)


def scale_by(length, dpi):
    """base/scale.h's ScaleBy: halves away from zero."""
    twice = length * dpi * 2
    return (twice + 96) // 192 if twice >= 0 else -((-twice + 96) // 192)


def her_size(dpi, model=0):
    w, h = png_size(os.path.join(SOURCE, "assets", "model%d" % model, "body.png"))
    return scale_by(w, dpi), scale_by(h, dpi)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def spread(values, fmt="%.2f", unit=""):
    """The median and the range, as the table gives them."""
    return (fmt + "%s (" + fmt + " to " + fmt + ")") % (med(values), unit, min(values), max(values))


def med(values):
    return statistics.median(values)


def log(msg):
    sys.stderr.write("[bench] %s\n" % msg)
    sys.stderr.flush()


def run(cmd, **kw):
    kw.setdefault("check", True)
    return subprocess.run(cmd, **kw)


# ---------------------------------------------------------------------------
# Building

def build(out, jobs):
    native = os.path.join(out, "native")
    win = os.path.join(out, "win")
    quiet = {"stdout": subprocess.DEVNULL}
    log("building the native tree in %s" % native)
    run(["cmake", "-S", SOURCE, "-B", native, "-DCMAKE_BUILD_TYPE=Release", "-DNOPI_CROSS=OFF",
         "-DNOPI_BENCH=ON"], **quiet)
    run(["cmake", "--build", native, "-j%d" % jobs, "--target", "bench_passes",
         "bench_frameprobe", "bench_clips", "nopi_card_pcm"], **quiet)
    log("building the cross tree in %s" % win)
    run(["cmake", "-S", SOURCE, "-B", win, "-DCMAKE_BUILD_TYPE=Release", "-DNOPI_BENCH=ON",
         "-DCMAKE_TOOLCHAIN_FILE=%s" % os.path.join(SOURCE, "cmake", "mingw-w64-x86_64.cmake")],
        **quiet)
    run(["cmake", "--build", win, "-j%d" % jobs, "--target", "Nopi", "bench_floor",
         "bench_minwin", "bench_mover", "bench_frame", "probe"], **quiet)
    return native, win


# ---------------------------------------------------------------------------
# Processes we start, and what /proc says about them

def proc_cpu_ms(pid):
    """utime + stime of the whole process (dead threads included), in ms."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000.0 / CLK_TCK


def proc_children_cpu_ms(pid):
    """cutime + cstime: what the children it has reaped used, in ms."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[13]) + int(fields[14])) * 1000.0 / CLK_TCK


def proc_memory_kb(pid):
    """(private, pss) in KB from smaps_rollup: the pages that are the
    process's alone, and its share of all it maps. Resident size counts in
    full every page of the DLLs that every Wine process maps alike."""
    private = pss = 0
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            key = line.split(":")[0]
            if key in ("Private_Clean", "Private_Dirty", "SwapPss"):
                private += int(line.split()[1])
            if key == "Pss":
                pss = int(line.split()[1])
    return private, pss


def proc_cmdline(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return ""


def session_cpu_ms(prefix, program, exclude=()):
    """The CPU time every process of one session has used so far, by part:
    the Windows program, its wineserver, the prefix's other Wine processes
    (explorer, services and the like), the X server and compositor of its
    display, and the sound sink, which is the harness's and no part of hers.
    Nothing outside the session counts. A sink that ended on the way (the
    program reaps it) is in the program's reaped children."""
    parts = {"program": 0.0, "server": 0.0, "wine": 0.0, "x": 0.0, "sink": 0.0}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        pid = int(name)
        if pid in exclude or proc_env(pid, "WINEPREFIX") != prefix.path:
            continue
        try:
            with open("/proc/%d/comm" % pid) as f:
                comm = f.read().strip()
            cpu = proc_cpu_ms(pid)
            if pid == program:
                parts["program"] += cpu
                parts["sink"] += proc_children_cpu_ms(pid)
            elif comm.startswith("wineserver"):
                parts["server"] += cpu
            elif "soundsink.py" in proc_cmdline(pid):
                parts["sink"] += cpu
            else:
                parts["wine"] += cpu
        except OSError:
            continue
    for pid in prefix.session.display.pids():
        try:
            parts["x"] += proc_cpu_ms(pid)
        except OSError:
            pass
    return parts


def proc_status_kb(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def proc_env(pid, key):
    try:
        with open("/proc/%d/environ" % pid, "rb") as f:
            for item in f.read().split(b"\0"):
                if item.startswith(key.encode() + b"="):
                    return item.split(b"=", 1)[1].decode(errors="replace")
    except OSError:
        pass
    return None


def alive(pid):
    """True while any thread of the process runs. A leader shown as a zombie
    may still have threads at work (Wine's do, while the process ends), so
    only a zombie without them, or no entry at all, counts as gone."""
    reap()
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        if state != "Z":
            return True
        return len(os.listdir("/proc/%d/task" % pid)) > 1
    except OSError:
        return False


def become_subreaper():
    """Wine's processes outlive their launchers (the probe, wine's own
    start-up, the server's fork); as the subreaper this script inherits them,
    so it can wait for each to end and leaves no zombies behind."""
    try:
        import ctypes
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(36, 1, 0, 0, 0)   # PR_SET_CHILD_SUBREAPER
    except (OSError, AttributeError):
        pass


def reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def end_pid(pid, grace=3.0):
    """Ends one process that this script started, and waits until it is gone."""
    if not alive(pid):
        return
    try:
        os.kill(pid, signal.SIGTERM)
    except OSError:
        return
    deadline = time.time() + grace
    while alive(pid) and time.time() < deadline:
        time.sleep(0.05)
    if alive(pid):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
        deadline = time.time() + 5
        while alive(pid) and time.time() < deadline:
            time.sleep(0.05)


def end_popen(p):
    if p is None:
        return
    end_pid(p.pid)
    try:
        p.wait(5)
    except subprocess.TimeoutExpired:
        pass


# ---------------------------------------------------------------------------
# A display and a Wine prefix: the test harness's sessions

sys.path.insert(0, os.path.join(SOURCE, "tests", "harness"))
import winesession  # noqa: E402


class Prefix:
    """One harness session (its own Xvfb with xcompmgr of SCREEN, a prefix
    cloned from the build tree's template whose LogPixels is the scale, a
    HOME whose sound goes to the harness's sound card, which plays at a
    card's pace into a sink) with a persistent wineserver, so that every
    measured program finds the server ready and the same one is there to be
    measured from start to end. traced: the server writes every request it
    answers to server.log in the session folder."""

    def __init__(self, name, card, dpi=96, traced=False):
        self.dpi = dpi
        screen = winesession.Screen([(0, 0) + SCREEN], dpi=dpi)
        self.session = winesession.Session(name=name, card=card, screen=screen).start()
        self.env = self.session.env
        self.path = self.session.prefix
        self.server = None
        self.trace_path = None
        if traced:
            self.trace_path = os.path.join(self.session.dir, "server.log")
            with open(self.trace_path, "w") as trace:
                self.server = subprocess.Popen(["wineserver", "-f", "-d1", "-p"], env=self.env,
                                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                               stderr=trace)
            time.sleep(0.5)
        else:
            run(["wineserver", "-p"], env=self.env, timeout=60, check=False,
                stderr=subprocess.DEVNULL)
        # The first Windows program brings up the prefix's services and
        # explorer; that is part of no measurement.
        # (Not through a pipe: the services it starts would hold it open.)
        run(["wine", "cmd", "/c", "exit"], env=self.env, cwd=self.session.dir,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            timeout=180, check=False)

    def popen(self, args, cwd):
        return subprocess.Popen(["wine"] + args, env=self.env, cwd=cwd, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def click(self, win, x, y):
        run(["wine", os.path.join(win, "probe.exe"), "click", str(x), str(y)], env=self.env,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            timeout=60, check=False)

    def stop(self):
        self.session.stop()
        if self.server is not None:
            end_popen(self.server)


def make_prefixes(pairs, card):
    """Prefixes for (name, dpi) pairs, made side by side: each takes a while
    to clone and bring up, and they are independent."""
    made, errors = {}, []

    def one(name, dpi):
        try:
            made[name] = Prefix(name, card, dpi)
        except Exception as e:  # noqa: BLE001 - reported below, with the rest stopped
            errors.append("%s: %s" % (name, e))
    threads = [threading.Thread(target=one, args=pair) for pair in pairs]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if errors:
        for p in made.values():
            p.stop()
        raise RuntimeError("sessions did not start: " + "; ".join(errors))
    return made


def prefix_pid(prefix_path, comm_matches):
    """The first process of this Wine prefix whose command name matches."""
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        pid = int(name)
        try:
            with open("/proc/%d/comm" % pid) as f:
                comm = f.read().strip()
        except OSError:
            continue
        if comm_matches(comm) and proc_env(pid, "WINEPREFIX") == prefix_path:
            return pid
    return None


def windows_pid(popen, exe, prefix, timeout=20):
    """The pid of the Windows process: wine execs its way into it, so it is
    normally the launcher's own pid; otherwise look it up in the prefix."""
    deadline = time.time() + timeout
    want = os.path.basename(exe)[:15]
    while time.time() < deadline:
        try:
            with open("/proc/%d/comm" % popen.pid) as f:
                if f.read().strip() == want:
                    return popen.pid
        except OSError:
            pass
        pid = prefix_pid(prefix.path, lambda comm: comm == want)
        if pid is not None:
            return pid
        time.sleep(0.05)
    raise RuntimeError("%s did not start" % exe)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


# ---------------------------------------------------------------------------
# Her clips, for the floor that plays them when she does

def write_clips(native, workdir):
    """Her clips as WAV files (bench_clips), and how long each sounds: the
    span from its first to its last sample that is not silent, in ms."""
    folder = os.path.join(workdir, "clips")
    os.makedirs(folder, exist_ok=True)
    r = run([os.path.join(native, "bench_clips"), folder], capture_output=True, text=True)
    sounding = {}
    for m in re.finditer(r"clip (\d+) ms ([0-9.]+) sounding_ms ([0-9.]+) ([0-9.]+)", r.stdout):
        sounding[int(m.group(1))] = float(m.group(4)) - float(m.group(3))
    if len(sounding) != 12:
        raise RuntimeError("bench_clips wrote %d clips" % len(sounding))
    return folder, sounding


# The floor plays each of her clips this long after she did, and its minute
# is hers this much later: her clip is known only once it has ended (its
# length tells it from the others), and the longest lasts 1.2 s.
FOLLOW_LAG_S = 2.0
# A silence this long in what her card played ends a clip; her clips are
# 10 to 15 s apart and hold no silence of their own this long.
CLIP_GAP_S = 0.15


class Follower(threading.Thread):
    """Reads what her session's sound card played (the sink's log, a line
    per 10 ms that was not silent), tells her clips apart by how long each
    sounded, and has the floor's session play the same clip FOLLOW_LAG_S
    after hers began, through a file the floor has mapped: a count of clips
    asked for, then the clip."""

    def __init__(self, sound_log, counter_path, sounding):
        super().__init__(daemon=True)
        self.sound_log, self.sounding = sound_log, sounding
        with open(counter_path, "r+b") as f:
            self.counter = mmap.mmap(f.fileno(), 4096)
        self.halt = threading.Event()
        self.heard = []     # (her clip's first sound, clip, how long it sounded)
        self.asked = 0

    def identify(self, length_ms):
        return min(self.sounding, key=lambda c: abs(self.sounding[c] - length_ms))

    def run(self):
        # The session's log holds the sound of its earlier runs too, hers
        # and that of the Nopi sitting on a window: only what comes now.
        try:
            pos = os.path.getsize(self.sound_log)
        except OSError:
            pos = 0
        first, last, due = None, None, []
        while not self.halt.is_set():
            try:
                with open(self.sound_log) as f:
                    f.seek(pos)
                    text = f.read()
                    pos = f.tell()
            except OSError:
                text = ""
            for line in text.splitlines():
                try:
                    t = float(line.split()[0])
                except (ValueError, IndexError):
                    continue
                if last is not None and t - last > CLIP_GAP_S:
                    due.append(self.ended(first, last))
                    first = None
                if first is None:
                    first = t
                last = t
            now = time.time()
            if last is not None and first is not None and now - last > CLIP_GAP_S + 0.1:
                due.append(self.ended(first, last))
                first = last = None
            for item in [d for d in due if d[0] <= now]:
                due.remove(item)
                self.asked += 1
                struct.pack_into("<i", self.counter, 4, item[1])
                struct.pack_into("<i", self.counter, 0, self.asked)
            self.halt.wait(0.01)
        self.counter.close()

    def ended(self, first, last):
        length = (last - first) * 1000.0 + 10.0
        clip = self.identify(length)
        self.heard.append((first, clip, length))
        return (first + FOLLOW_LAG_S, clip)

    def stop(self):
        self.halt.set()
        self.join(5)


def counter_file(workdir, name):
    path = os.path.join(workdir, "counter-%s" % name)
    with open(path, "wb") as f:
        f.write(b"\0" * 4096)
    return path


# ---------------------------------------------------------------------------
# 0: what each program asks the wineserver

# The window she sits on in the snapping cases: left, top, width, height.
FOLLOWED = (300, 300, 600, 400)


def snapping_copy(nopi_exe, workdir):
    """A folder of her own for the snapping case: the same exe beside a
    Nopi.ini that says she sits on the window in front."""
    d = os.path.join(workdir, "snapping")
    os.makedirs(d, exist_ok=True)
    shutil.copy2(nopi_exe, os.path.join(d, "Nopi.exe"))
    with open(os.path.join(d, "Nopi.ini"), "wb") as f:
        f.write(b"Snap = 1\r\n")
    return d


def read_trace(path, begin, end, pid):
    """The requests that the threads of process `pid` made between two
    offsets of a server trace, by name: (main thread's, other threads')
    counters. A thread's requests are its; its number says whose it is
    from its first request on (init_first_thread or init_thread give the
    Unix pid), and a number used again later by another process's thread
    starts over."""
    owner, first = {}, {}
    main, others = collections.Counter(), collections.Counter()
    with open(path, "rb") as f:
        data = f.read(end)
    offset = 0
    for raw in data.splitlines(True):
        at = offset
        offset += len(raw)
        line = raw.decode(errors="replace")
        m = re.match(r"([0-9a-f]{4}): (\w+)\( (.*)", line)
        if not m:
            continue   # a reply, or a line of something else
        tid, name = m.group(1), m.group(2)
        if name in ("init_first_thread", "init_thread"):
            u = re.search(r"unix_pid=(\d+)", m.group(3))
            owner[tid] = int(u.group(1)) if u else None
            first[tid] = name == "init_first_thread"
        if at < begin or owner.get(tid) != pid:
            continue
        (main if first.get(tid) else others)[name] += 1
    return main, others


def requests_runs(native, win, workdir, seconds, settle):
    """Each program alone in one traced session at 100 %, one after the
    other: Nopi, Nopi sitting on another program's window, and the floor
    with one window of her size."""
    card = winesession.card_pcm_path(native)
    prefix = Prefix("bench-trace", card, 96, traced=True)
    nopi_exe = NOPI_EXE or os.path.join(win, "Nopi.exe")
    snap_dir = snapping_copy(nopi_exe, workdir)
    w, h = her_size(96)
    programs = [("nopi", [nopi_exe], win),
                ("snapping", [os.path.join(snap_dir, "Nopi.exe")], snap_dir),
                ("told", [os.path.join(snap_dir, "Nopi.exe")], snap_dir),
                ("floor", [os.path.join(win, "bench_floor.exe"), "window", str(w), str(h)], win)]
    results = {}
    try:
        for name, args, cwd in programs:
            other = None
            if name in SITTING:
                other = prefix.popen(other_window(name, win)[1], win)
                time.sleep(2)
            p = prefix.popen(args, cwd)
            pid = windows_pid(p, args[0], prefix)
            time.sleep(3)
            if name in SITTING:
                x, y, fw, fh = FOLLOWED
                prefix.click(win, x + fw // 2, y + fh * 3 // 4)
            time.sleep(settle)
            begin = os.path.getsize(prefix.trace_path)
            t0 = time.time()
            time.sleep(seconds)
            end = os.path.getsize(prefix.trace_path)
            secs = time.time() - t0
            end_popen(p)
            end_popen(other)
            main, others = read_trace(prefix.trace_path, begin, end, pid)
            results[name] = {"main": main, "others": others, "seconds": secs,
                             "passes": main["get_message"]}
            log("requests, %s: %d passes in %.1f s, %d requests of the main thread, %d of others"
                % (name, main["get_message"], secs, sum(main.values()), sum(others.values())))
            time.sleep(AFTER_KILL_S)
    finally:
        prefix.stop()
    return results


def requests_table(res):
    """Requests per pass of each program's main thread, name by name, and
    per second of its other threads."""
    names = ("nopi", "snapping", "told", "floor")
    kinds = sorted({k for n in names for k in res[n]["main"]},
                   key=lambda k: -max(res[n]["main"][k] / max(1, res[n]["passes"]) for n in names))
    head = ("Request of the main thread, per pass", "Nopi", "on a window", "on a window that tells",
            "the floor")
    rows = []
    for k in kinds:
        rows.append((k,) + tuple("%.3f" % (res[n]["main"][k] / max(1, res[n]["passes"])) for n in names))
    rows.append(("all, per pass",) + tuple(
        "%.3f" % (sum(res[n]["main"].values()) / max(1, res[n]["passes"])) for n in names))
    rows.append(("passes a second",) + tuple("%.1f" % (res[n]["passes"] / res[n]["seconds"])
                                             for n in names))
    rows.append(("other threads' requests a second",) + tuple(
        "%.1f" % (sum(res[n]["others"].values()) / res[n]["seconds"]) for n in names))
    return markdown(head, rows)


def markdown(head, rows):
    widths = [max(len(str(r[i])) for r in list(rows) + [head]) for i in range(len(head))]
    line = lambda r: "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"
    return "\n".join([line(head), "|" + "|".join("-" * (w + 2) for w in widths) + "|"] +
                     [line(r) for r in rows])


# ---------------------------------------------------------------------------
# 1 and 4: idle CPU and memory

# What counts: her process, its wineserver and the display's X server with
# its compositor, which draw what she pushes. The prefix's other Wine
# processes (services, winedevice, explorer) are reported beside it: they
# cost the same with or without her (one winedevice.exe alone polls at
# about 2.4 % of a core here), and counted in they would only dilute
# every ratio.
IDLE_PARTS = ("program", "server", "x")

# How often private memory is sampled during an idle run, in s.
MEMORY_SAMPLE_S = 2.0

# The programs of one scale: her, her on a window (one that Wine tells
# nothing of, and one that tells of its changes as Windows tells of every
# window's, bench_mover.exe tell), the floor with one window of her size,
# and that floor playing her clips as she plays them. At 100 % also the
# floor without a window.
IDLE_PROGRAMS = ("nopi", "snapping", "told", "floor", "playing")
NAMES = {"nopi": "Nopi", "snapping": "Nopi on a window she follows",
         "told": "Nopi on a window that tells of its changes", "floor": "the floor",
         "playing": "the floor playing her clips", "bare": "the floor without a window"}
SITTING = ("snapping", "told")


def other_window(name, win):
    """The program whose window she sits on, and its arguments."""
    if name == "told":
        exe = os.path.join(win, "bench_mover.exe")
        return exe, [exe, "tell"]
    exe = os.path.join(win, "probe.exe")
    return exe, [exe, "open"] + [str(v) for v in FOLLOWED] + ["Other"]


def main_thread_cpu_ms(pid):
    with open("/proc/%d/task/%d/stat" % (pid, pid)) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000.0 / CLK_TCK


def snapshot(prefix, pid, exclude):
    parts = session_cpu_ms(prefix, pid, exclude)
    try:
        parts["main"] = main_thread_cpu_ms(pid)
    except OSError:
        parts["main"] = 0.0
    return parts


def idle_programs(dpi):
    return IDLE_PROGRAMS + (("bare",) if dpi == 96 else ())


def idle_runs(prefixes, clips, win, reps, seconds, settle, workdir):
    """Every program of every scale at the same time, each in a session of
    its own; within a scale the sessions rotate from run to run. In the
    snapping sessions another program's plain window (the e2e tests'
    probe.exe) is opened first, the window in front that she then sits on
    and follows; its own CPU is not hers. The floor that plays her clips
    follows the session of Nopi at its scale, FOLLOW_LAG_S behind, and its
    minute is hers that much later."""
    nopi_exe = NOPI_EXE or os.path.join(win, "Nopi.exe")
    snap_dir = snapping_copy(nopi_exe, workdir)
    floor_exe = os.path.join(win, "bench_floor.exe")
    clips, sounding = clips
    results = []
    for r in range(reps):
        launched, others, followers = [], {}, []
        where, pids = {}, {}
        try:
            for dpi in SCALES:
                w, h = her_size(dpi)
                names = idle_programs(dpi)
                counter = counter_file(workdir, "%d-%d" % (dpi, r))
                sitting = ([os.path.join(snap_dir, "Nopi.exe")], snap_dir)
                args = {"nopi": ([nopi_exe], win), "snapping": sitting, "told": sitting,
                        "floor": ([floor_exe, "window", str(w), str(h)], win),
                        "playing": ([floor_exe, "window", str(w), str(h), "follow", windows_path(counter),
                                     windows_path(clips)], win),
                        "bare": ([floor_exe], win)}
                for i, name in enumerate(names):
                    prefix = prefixes[dpi][(i + r) % len(names)]
                    key = (dpi, name)
                    where[key] = prefix
                    if name in SITTING:
                        exe, a = other_window(name, win)
                        other = prefix.popen(a, win)
                        launched.append(other)
                        others[key] = {windows_pid(other, exe, prefix)}
                    a, cwd = args[name]
                    p = prefix.popen(a, cwd)
                    launched.append(p)
                    pids[key] = windows_pid(p, a[0], prefix)
                followers.append(((dpi, "playing"), Follower(where[(dpi, "nopi")].session.sound_log,
                                                             counter, sounding)))
            # Her showing took the foreground; a click into the other window
            # gives it back, as a user does, and she sits on it.
            time.sleep(3)
            x, y, fw, fh = FOLLOWED
            for dpi in SCALES:
                for n in SITTING:
                    where[(dpi, n)].click(win, x + fw // 2, y + fh * 3 // 4)
            for _, f in followers:
                f.start()
            time.sleep(settle)
            lagged = {key for key, _ in followers}
            t0 = time.time()
            before, after = {}, {}
            memory = {k: [] for k in pids}
            marks = sorted([(t0, k, before) for k in pids if k not in lagged] +
                           [(t0 + FOLLOW_LAG_S, k, before) for k in lagged] +
                           [(t0 + seconds, k, after) for k in pids if k not in lagged] +
                           [(t0 + seconds + FOLLOW_LAG_S, k, after) for k in lagged],
                           key=lambda m: m[0])
            next_sample = t0
            while marks:
                now = time.time()
                while marks and marks[0][0] <= now:
                    _, k, into = marks.pop(0)
                    into[k] = snapshot(where[k], pids[k], others.get(k, ()))
                if now >= next_sample:
                    next_sample += MEMORY_SAMPLE_S
                    for k in pids:
                        if k in before and k not in after:
                            memory[k].append(proc_memory_kb(pids[k]))
                time.sleep(0.02)
            row = {}
            for k in pids:
                for part in IDLE_PARTS + ("wine", "sink", "main"):
                    row[k + (part,)] = after[k][part] - before[k][part]
                row[k] = sum(row[k + (part,)] for part in IDLE_PARTS)
                row[k + ("threads",)] = row[k + ("program",)] - row[k + ("main",)]
                row[k + ("hwm_kb",)] = proc_status_kb(pids[k], "VmHWM")
                row[k + ("private_kb",)] = med([m[0] for m in memory[k]])
                row[k + ("private_max_kb",)] = max(m[0] for m in memory[k])
                row[k + ("pss_kb",)] = med([m[1] for m in memory[k]])
            for key, f in followers:
                row[key + ("clips",)] = len(f.heard)
                log("  %s: she played %s; the floor was asked %d" % (
                    pct(key[0]), ", ".join("%d (%.0f ms)" % (c, l) for _, c, l in f.heard), f.asked))
        finally:
            for _, f in followers:
                f.stop()
            for p in launched:
                end_popen(p)
        for dpi in SCALES:
            floor = row[(dpi, "floor")]
            for n in idle_programs(dpi):
                row[(dpi, n, "ratio")] = row[(dpi, n)] / floor if floor > 0 else float("inf")
                row[(dpi, n, "to_playing")] = row[(dpi, n)] / row[(dpi, "playing")]
            log("idle run %d/%d at %s (%s): %s" % (r + 1, reps, pct(dpi), load(), "; ".join(
                "%s %.0f ms (%s; other Wine %.0f, sink %.0f), %.2fx, private %.1f MB"
                % (n, row[(dpi, n)], " + ".join("%.0f" % row[(dpi, n, p)] for p in IDLE_PARTS),
                   row[(dpi, n, "wine")], row[(dpi, n, "sink")], row[(dpi, n, "ratio")],
                   row[(dpi, n, "private_kb")] / 1024.0)
                for n in idle_programs(dpi))))
        results.append(row)
        time.sleep(1)
    return results


def load():
    """The machine's load average, for the log: the benchmark shares it."""
    with open("/proc/loadavg") as f:
        return "load %s" % " ".join(f.read().split()[:3])


# ---------------------------------------------------------------------------
# 2: start-up to the first frame on screen

def probe_start(probe, prefix, size, args, cwd):
    cmd = [probe, "-s", "%dx%d" % size, "-t", "60", "--", "wine"] + args
    r = subprocess.run(cmd, env=prefix.env, cwd=cwd, capture_output=True, text=True, timeout=90,
                       stdin=subprocess.DEVNULL)
    m = re.search(r"first_frame_ms ([0-9.]+) pid (\d+)", r.stdout)
    m2 = re.search(r"pid (\d+)", r.stdout)
    pid = int(m2.group(1)) if m2 else None
    if m is None:
        if pid:
            end_pid(pid)
        raise RuntimeError("no first frame from %s: %s %s" % (args[0], r.stdout, r.stderr))
    return float(m.group(1)), pid


def startup_runs(prefix, native, win, reps):
    """Starts of Nopi and of the minimal program, one after the other in
    turn, at the prefix's scale; the minimal program's window is her size
    there."""
    probe = os.path.join(native, "bench_frameprobe")
    nopi_exe = NOPI_EXE or os.path.join(win, "Nopi.exe")
    minwin_exe = os.path.join(win, "bench_minwin.exe")
    size = her_size(prefix.dpi)
    minimal = [minwin_exe, str(size[0]), str(size[1])]
    # The desktop is up before either program starts, as it is on a real
    # machine: a small window of another size keeps the prefix's explorer
    # and services running between the measured starts.
    keeper = prefix.popen([minwin_exe, "8", "8"], win)
    results = []
    try:
        windows_pid(keeper, minwin_exe, prefix)
        time.sleep(3)
        # One start of each first, unmeasured: the files they read are then
        # in the page cache for every measured start alike.
        for args in ([nopi_exe], minimal):
            end_pid(probe_start(probe, prefix, size, args, win)[1])
            time.sleep(AFTER_KILL_S)
        for r in range(reps):
            order = [("nopi", [nopi_exe]), ("minimal", minimal)]
            if r % 2 == 1:
                order.reverse()
            row = {}
            for name, args in order:
                ms, pid = probe_start(probe, prefix, size, args, win)
                try:
                    row[name + "_hwm_kb"] = proc_status_kb(pid, "VmHWM")
                except OSError:
                    row[name + "_hwm_kb"] = 0
                end_pid(pid)
                row[name] = ms
                time.sleep(AFTER_KILL_S)
            row["ratio"] = row["nopi"] / row["minimal"]
            log("start-up at %s, run %d/%d: Nopi %.0f ms, minimal %.0f ms, ratio %.2f"
                % (pct(prefix.dpi), r + 1, reps, row["nopi"], row["minimal"], row["ratio"]))
            results.append(row)
    finally:
        end_popen(keeper)
    return results


# ---------------------------------------------------------------------------
# 3: one frame

FRAME_LINE = re.compile(r"model (\d+) frames (\d+) median_us ([0-9.]+) p90_us ([0-9.]+) "
                        r"push_us ([0-9.]+) first_us ([0-9.]+) dpi (\d+) size (\d+)x(\d+)")


def frame_runs(prefix, win, reps, workdir):
    exe = os.path.join(win, "bench_frame.exe")
    results = []
    for r in range(reps):
        out = os.path.join(workdir, "frame-%d-%d.txt" % (prefix.dpi, r))
        if os.path.exists(out):
            os.unlink(out)
        p = prefix.popen([exe, windows_path(out)], win)
        try:
            p.wait(600)
        except subprocess.TimeoutExpired:
            end_popen(p)
            raise RuntimeError("bench_frame.exe did not finish")
        row = {}
        with open(out) as f:
            for line in f:
                m = FRAME_LINE.match(line)
                if m:
                    row[int(m.group(1))] = {"us": float(m.group(3)), "p90": float(m.group(4)),
                                            "push": float(m.group(5)), "first": float(m.group(6)),
                                            "dpi": int(m.group(7)),
                                            "size": (int(m.group(8)), int(m.group(9)))}
        if 0 not in row or 1 not in row:
            raise RuntimeError("bench_frame.exe wrote no result for both models")
        for model in (0, 1):
            if row[model]["dpi"] != prefix.dpi:
                raise RuntimeError("bench_frame.exe drew at %d dpi in a session of %d"
                                   % (row[model]["dpi"], prefix.dpi))
        log("frame run %d/%d at %s: %s" % (r + 1, reps, pct(prefix.dpi), "; ".join(
            "model %d %dx%d %.0f us (p90 %.0f, bare push %.0f, a face anew %.0f)"
            % ((m,) + row[m]["size"] + (row[m]["us"], row[m]["p90"], row[m]["push"], row[m]["first"]))
            for m in (0, 1))))
        results.append(row)
    return results


def each_scale(job, prefixes):
    """job(prefix) for every scale at the same time, one thread each."""
    out, errors = {}, []

    def one(dpi):
        try:
            out[dpi] = job(prefixes[dpi])
        except Exception as e:  # noqa: BLE001 - raised below
            errors.append("%s: %s" % (pct(dpi), e))
    threads = [threading.Thread(target=one, args=(dpi,)) for dpi in prefixes]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if errors:
        raise RuntimeError("; ".join(errors))
    return out


# ---------------------------------------------------------------------------
# 6: how soon she follows a window

def follow_runs(prefix, win, workdir, changes):
    """Nopi sitting on bench_mover.exe's windows, which move and come to the
    front `changes` times, once told of by nothing (as Wine tells) and once
    telling of every change as Windows tells; the delay from each change
    to her window moved with it."""
    nopi_exe = NOPI_EXE or os.path.join(win, "Nopi.exe")
    snap_dir = snapping_copy(nopi_exe, workdir)
    mover = os.path.join(win, "bench_mover.exe")
    out = {}
    for way in ("asked", "told"):
        path = os.path.join(workdir, "follow-%d-%s.txt" % (prefix.dpi, way))
        args = [mover] + (["tell"] if way == "told" else []) + ["follow", str(changes), windows_path(path)]
        m = prefix.popen(args, win)
        time.sleep(1)
        p = prefix.popen([os.path.join(snap_dir, "Nopi.exe")], snap_dir)
        try:
            m.wait(60 + changes)
        except subprocess.TimeoutExpired:
            pass
        end_popen(m)
        end_popen(p)
        delays = {"move": [], "front": [], "missed": 0}
        try:
            with open(path) as f:
                for line in f:
                    parts = line.split()
                    if parts[0] == "missed":
                        delays["missed"] += 1
                    else:
                        delays[parts[0]].append(float(parts[1]))
        except OSError:
            raise RuntimeError("bench_mover.exe wrote nothing (%s)" % way)
        log("following at %s, %s: moves %s ms, fronts %s ms, %d missed" % (
            pct(prefix.dpi), way, spread(delays["move"], "%.1f") if delays["move"] else "-",
            spread(delays["front"], "%.1f") if delays["front"] else "-", delays["missed"]))
        out[way] = delays
        time.sleep(AFTER_KILL_S)
    return out


# ---------------------------------------------------------------------------
# 5: the portable steps under callgrind

def callgrind_runs(native, workdir):
    exe = os.path.join(native, "bench_passes")
    modes = [("idle", 2000), ("compose", 2000), ("minute", 12000)]
    out = {}
    for mode, passes in modes:
        cg = os.path.join(workdir, "callgrind.%s.out" % mode)
        r = run(["valgrind", "--tool=callgrind", "--toggle-collect=RunPass*",
                 "--callgrind-out-file=%s" % cg, exe, mode, str(passes)],
                capture_output=True, text=True)
        m = re.search(r"passes (\d+) composed (\d+) played (\d+)", r.stdout)
        total = None
        with open(cg) as f:
            for line in f:
                if line.startswith("totals:") or line.startswith("summary:"):
                    total = int(line.split()[1])
        out[mode] = {"passes": int(m.group(1)), "composed": int(m.group(2)),
                     "played": int(m.group(3)), "ir": total, "per_pass": total / int(m.group(1))}
        log("callgrind %s: %d passes, %d composed, %.0f instructions per pass"
            % (mode, out[mode]["passes"], out[mode]["composed"], out[mode]["per_pass"]))
    return out


# ---------------------------------------------------------------------------
# The table

def machine():
    cpu = "unknown"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    commit = subprocess.run(["git", "-C", SOURCE, "rev-parse", "--short", "HEAD"],
                            capture_output=True, text=True).stdout.strip()
    return {"nproc": os.cpu_count(), "cpu": cpu, "wine": wine, "kernel": platform.release(),
            "commit": commit, "date": datetime.date.today().isoformat(), "load": load()[5:]}


def verdict(ok, dpi=None):
    if dpi is not None and dpi not in GOAL_SCALES:
        return "(met)" if ok else "(missed)"
    return "met" if ok else "**missed**"


def table(res, args):
    rows = []
    add = rows.append
    if "idle" in res:
        idle = res["idle"]
        secs = args.idle_seconds

        def cpu(dpi, n):
            return "%.0f ms (%s)" % (med([r[(dpi, n)] for r in idle]), " + ".join(
                "%.0f" % med([r[(dpi, n, p)] for r in idle]) for p in IDLE_PARTS))

        def ratio(dpi, n, key="ratio"):
            return [r[(dpi, n, key)] for r in idle]
        for dpi in SCALES:
            floor = "the floor %s" % cpu(dpi, "floor")
            for n, goal in (("nopi", "idle_ratio"), ("snapping", "snapping_ratio"), ("told", "snapping_ratio")):
                x = ratio(dpi, n)
                add(("1. Idle CPU over %d s at %s, %s" % (secs, pct(dpi), NAMES[n]), cpu(dpi, n), floor,
                     spread(x, unit="x"), "<= %.2fx" % GOALS[goal], verdict(med(x) <= GOALS[goal], dpi)))
        for dpi in SCALES:
            add(("1. The floor playing her clips at %s" % pct(dpi), "", cpu(dpi, "playing"),
                 spread(ratio(dpi, "playing"), unit="x"), "", ""))
            add(("1. Nopi / the floor playing her clips at %s" % pct(dpi), "", "",
                 spread(ratio(dpi, "nopi", "to_playing"), unit="x") + "; on a window " +
                 spread(ratio(dpi, "snapping", "to_playing"), unit="x") + "; one that tells " +
                 spread(ratio(dpi, "told", "to_playing"), unit="x"), "", ""))
        for dpi in SCALES:
            add(("1. Her sound at %s: threads other than the main one" % pct(dpi),
                 "%.0f ms" % med([r[(dpi, "nopi", "threads")] for r in idle]),
                 "the floor playing her clips %.0f ms, silent %.0f ms" % (
                     med([r[(dpi, "playing", "threads")] for r in idle]),
                     med([r[(dpi, "floor", "threads")] for r in idle])),
                 "%s clips in each run" % "/".join(str(r[(dpi, "playing", "clips")]) for r in idle), "", ""))
        if (96, "bare") in idle[0]:
            add(("1. Idle CPU, the floor without a window at 100 %", "", cpu(96, "bare"),
                 spread(ratio(96, "bare"), unit="x"), "", ""))
        add(("1. The prefix's other Wine processes at 100 % (not counted above)",
             "%.0f ms" % med([r[(96, "nopi", "wine")] for r in idle]),
             "the floor %.0f ms" % med([r[(96, "floor", "wine")] for r in idle]), "", "", ""))
        add(("1. The sound sink's CPU at 100 % (the harness's, not counted above)",
             "%.0f ms" % med([r[(96, "nopi", "sink")] for r in idle]),
             "the floor playing her clips %.0f ms" % med([r[(96, "playing", "sink")] for r in idle]),
             "", "", ""))
    if "startup" in res:
        for dpi in SCALES:
            st = res["startup"].get(dpi)
            if not st:
                continue
            x = [r["ratio"] for r in st]
            add(("2. Start-up to first frame on screen at %s (%d starts each)" % (pct(dpi), len(st)),
                 spread([r["nopi"] for r in st], "%.0f", " ms"),
                 "minimal " + spread([r["minimal"] for r in st], "%.0f", " ms"),
                 spread(x, unit="x"), "<= %.1fx" % GOALS["startup_ratio"],
                 verdict(med(x) <= GOALS["startup_ratio"], dpi)))
    if "frame" in res:
        for dpi in SCALES:
            fr = res["frame"].get(dpi)
            if not fr:
                continue
            for model in (0, 1):
                us = med([r[model]["us"] for r in fr])
                x = [r[model]["us"] / r[model]["push"] for r in fr]
                add(("3. ComposeFrame at %s, model %d (%dx%d)" % ((pct(dpi), model) + fr[0][model]["size"]),
                     "%.0f us (p90 %.0f); a face anew %.0f" % (
                         us, med([r[model]["p90"] for r in fr]), med([r[model]["first"] for r in fr])),
                     "bare push %.0f us" % med([r[model]["push"] for r in fr]),
                     spread(x, unit="x"), "<= %.2fx" % GOALS["frame_ratio"],
                     verdict(med(x) <= GOALS["frame_ratio"], dpi)))
    if "follow" in res:
        for dpi in SCALES:
            fo = res["follow"].get(dpi)
            if not fo:
                continue
            for kind, what in (("move", "a move of the window she sits on"),
                               ("front", "another window to the front")):
                def p90(v):
                    return sorted(v)[len(v) * 9 // 10]
                a, t = fo["asked"][kind], fo["told"][kind]
                add(("6. From %s to her following it at %s" % (what, pct(dpi)),
                     "told: %.1f ms (p90 %.1f, %d of %d)" % (med(t), p90(t), len(t), len(t) + fo["told"]["missed"])
                     if t else "told: none",
                     "asked on every pass: %.1f ms (p90 %.1f)" % (med(a), p90(a)) if a else "asked: none",
                     "", "", ""))
    if "idle" in res:
        idle = res["idle"]

        def mb(dpi, n, key):
            return med([r[(dpi, n, key + "_kb")] for r in idle]) / 1024.0
        for dpi in SCALES:
            for n in ("nopi",) + SITTING:
                extra = [(r[(dpi, n, "private_kb")] - r[(dpi, "floor", "private_kb")]) / 1024.0
                         for r in idle]
                add(("4. Private memory (PSS) at %s, %s" % (pct(dpi), NAMES[n]),
                     "%.1f MB (%.1f), at most %.1f" % (mb(dpi, n, "private"), mb(dpi, n, "pss"),
                                                       mb(dpi, n, "private_max")),
                     "the floor %.1f MB (%.1f); playing her clips %.1f" % (
                         mb(dpi, "floor", "private"), mb(dpi, "floor", "pss"), mb(dpi, "playing", "private")),
                     spread(extra, "%+.1f", " MB"), "<= +%.0f MB" % GOALS["private_extra_mb"],
                     verdict(med(extra) <= GOALS["private_extra_mb"])))
        add(("4. Peak resident size at 100 %, DLL pages shared by every Wine process included",
             "%.1f MB" % mb(96, "nopi", "hwm"), "the floor %.1f MB" % mb(96, "floor", "hwm"), "", "", ""))
    exe = os.path.getsize(NOPI_EXE or os.path.join(res["win"], "Nopi.exe"))
    add(("4. Nopi.exe, everything embedded", "%d KB" % round(exe / 1024.0), "", "",
         "<= 1024 KB", verdict(exe <= GOALS["exe_bytes"])))
    if "callgrind" in res:
        cg = res["callgrind"]
        add(("5. Instructions per idle pass (portable steps)", "%.0f" % cg["idle"]["per_pass"],
             "", "", "<= 1,500", verdict(cg["idle"]["per_pass"] <= GOALS["idle_pass_ir"])))
        c = cg["compose"]
        note = "" if c["composed"] == c["passes"] else \
            "%d of %d passes composed" % (c["composed"], c["passes"])
        add(("5. Instructions per pass that composes", "%.0f" % c["per_pass"], note, "", "", ""))
        m = cg["minute"]
        add(("5. Instructions per pass, a minute after start-up", "%.0f" % m["per_pass"],
             "%d frames, %d clips in %d passes" % (m["composed"], m["played"], m["passes"]),
             "", "", ""))

    out = []
    if "requests" in res:
        out += [requests_table(res["requests"]), ""]
    out.append(markdown(("Measure", "Nopi", "Reference", "Ratio", "Goal", ""), rows))
    m = res["machine"]
    out.append("")
    out.append("Machine: %s CPUs, %s; %s; Linux %s. Commit %s, %s." %
               (m["nproc"], m["cpu"], m["wine"], m["kernel"], m["commit"], m["date"]))
    out.append("Load average at the start %s, at the end %s." % (m["load"], load()[5:]))
    out.append("Runs: idle %d x %d s, start-up %d of each per scale, frames %d x 2,000 per model "
               "and scale; medians, and in brackets the range over the runs. CPU in ms as program + "
               "wineserver + X server and compositor; ratios to the floor at the same scale, "
               "taken in each run. Goals are judged at %s; the other scales' verdicts are in "
               "brackets." % (args.idle_reps, args.idle_seconds, args.startup_reps, args.frame_reps,
                              " and ".join(pct(d) for d in GOAL_SCALES)))
    return "\n".join(out)


def main():
    global NOPI_EXE, SCALES
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build-dir", default=os.path.join(SOURCE, "build", "bench"))
    ap.add_argument("--no-build", action="store_true", help="use what the build dir holds")
    ap.add_argument("--idle-reps", type=int, default=5)
    ap.add_argument("--idle-seconds", type=int, default=60)
    ap.add_argument("--settle", type=float, default=5.0,
                    help="seconds after launch before the idle minute starts")
    ap.add_argument("--startup-reps", type=int, default=21)
    ap.add_argument("--frame-reps", type=int, default=3)
    ap.add_argument("--request-seconds", type=int, default=20)
    ap.add_argument("--follow-changes", type=int, default=100)
    ap.add_argument("--scales", default=",".join(str(d) for d in SCALES),
                    help="comma-separated dpi values, of 96, 120, 144, 192")
    ap.add_argument("--only", default="requests,idle,startup,frame,follow,callgrind",
                    help="comma-separated parts to run")
    ap.add_argument("--nopi", help="measure this Nopi.exe instead of the one built here")
    ap.add_argument("--quick", action="store_true",
                    help="1 idle run of 15 s, 3 starts, 1 frame run, 5 s of requests")
    args = ap.parse_args()
    become_subreaper()
    if args.nopi:
        NOPI_EXE = os.path.abspath(args.nopi)
    SCALES = tuple(int(d) for d in args.scales.split(","))
    if args.quick:
        args.idle_reps, args.idle_seconds, args.startup_reps, args.frame_reps = 1, 15, 3, 1
        args.request_seconds = 5
        args.follow_changes = 20
    parts = set(args.only.split(","))

    os.makedirs(args.build_dir, exist_ok=True)
    # The harness keeps its template prefix and sessions in this tree.
    os.environ["NOPI_BUILD"] = args.build_dir
    if args.no_build:
        native, win = os.path.join(args.build_dir, "native"), os.path.join(args.build_dir, "win")
    else:
        native, win = build(args.build_dir, os.cpu_count() or 4)
    res = {"win": win, "machine": machine()}
    workdir = tempfile.mkdtemp(prefix="run-", dir=args.build_dir)
    card = winesession.card_pcm_path(native)
    failed = []

    def part(name, job):
        """One part of the run; one that fails is reported under the table
        and the others still run, so that a long run is not lost to it."""
        try:
            res[name] = job()
        except Exception as e:  # noqa: BLE001 - reported with the table
            log("%s failed: %s" % (name, e))
            failed.append("%s: %s" % (name, e))

    def startup_and_frames():
        one = make_prefixes([("bench-%d" % d, d) for d in SCALES], card)
        byscale = {d: one["bench-%d" % d] for d in SCALES}
        try:
            if "startup" in parts:
                part("startup", lambda: each_scale(
                    lambda p: startup_runs(p, native, win, args.startup_reps), byscale))
            if "frame" in parts:
                part("frame", lambda: each_scale(lambda p: frame_runs(p, win, args.frame_reps, workdir),
                                                 byscale))
        finally:
            for p in one.values():
                p.stop()

    def idle():
        clips = write_clips(native, workdir)
        pairs = [("bench-%d-%d" % (d, i), d) for d in SCALES for i in range(len(idle_programs(d)))]
        made = make_prefixes(pairs, card)
        byscale = {d: [made["bench-%d-%d" % (d, i)] for i in range(len(idle_programs(d)))]
                   for d in SCALES}
        try:
            return idle_runs(byscale, clips, win, args.idle_reps, args.idle_seconds, args.settle, workdir)
        finally:
            for p in made.values():
                p.stop()

    def follow():
        one = make_prefixes([("bench-follow-%d" % d, d) for d in FOLLOW_SCALES if d in SCALES], card)
        try:
            return each_scale(lambda p: follow_runs(p, win, workdir, args.follow_changes),
                              {p.dpi: p for p in one.values()})
        finally:
            for p in one.values():
                p.stop()

    try:
        if "requests" in parts:
            part("requests", lambda: requests_runs(native, win, workdir, args.request_seconds, args.settle))
        if parts & {"startup", "frame"}:
            part("sessions for start-up and frames", startup_and_frames)
            res.pop("sessions for start-up and frames", None)
        if "idle" in parts:
            part("idle", idle)
        if "follow" in parts:
            part("follow", follow)
        if "callgrind" in parts:
            part("callgrind", lambda: callgrind_runs(native, workdir))
    finally:
        reap()
    print(table(res, args))
    for f in failed:
        print("Failed, not in the table: %s" % f)
    print()
    print("Reproduce: python3 bench/run.py%s" % ("" if not args.quick else " --quick"))
    shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
