#!/usr/bin/env python3
"""What Nopi costs, side by side with what the design itself costs.

Run by hand from the source tree (it is no test and passes or fails nothing):

    python3 bench/run.py                 # the full run, about 17 minutes
    python3 bench/run.py --quick         # a short run to try the script

It builds what it needs (two build trees of its own under build/bench), runs
the Wine programs in the test harness's sessions (tests/harness/winesession.py)
and prints one table. Each figure is the median over repeated runs; each ratio is taken
between two programs measured in the same run, and its median is reported.

  1. Idle: the CPU time of every process of a session over a minute
     without input, for Nopi.exe, Nopi.exe sitting on a window that she
     follows, bench_floor.exe (only the system calls of a pass and the 5 ms
     sleep) and the same floor with one layered window shown. All four run
     at the same time, each in a harness session of its own (display,
     prefix, wineserver, a sound card that plays at a card's pace), rotating
     from run to run. Counted per session: the Windows program, its
     wineserver, the prefix's other Wine processes, the X server with its
     compositor, and apart from those the sound sink.
  2. Start-up: from the process's start to its first frame on screen, as the
     X server shows it (bench_frameprobe), against bench_minwin.exe, which
     opens one layered window and pushes one frame of the same size.
  3. One frame: ComposeFrame alone, per model, median of 2,000 frames
     (bench_frame.exe), against the bare UpdateLayeredWindow push of a
     finished picture of the same size.
  4. Memory: the private memory and the proportional set (PSS) of the
     Windows process, sampled through each idle run, beside its peak
     resident size, and the size of Nopi.exe.
  5. The portable steps alone: instructions per pass counted by callgrind
     in bench_passes, natively, over the benchmark's stand-in system.
"""

import argparse
import datetime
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

# Idle and memory are held against the floor with one window: a window is
# the least that any program of this design shows.
GOALS = {
    "idle_ratio": 1.10,
    "startup_ratio": 1.5,
    "frame_ratio": 1.25,
    "private_extra_mb": 4.0,
    "exe_bytes": 1024 * 1024,
    "idle_pass_ir": 1500,
}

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
         "bench_frameprobe", "nopi_card_pcm"], **quiet)
    log("building the cross tree in %s" % win)
    run(["cmake", "-S", SOURCE, "-B", win, "-DCMAKE_BUILD_TYPE=Release", "-DNOPI_BENCH=ON",
         "-DCMAKE_TOOLCHAIN_FILE=%s" % os.path.join(SOURCE, "cmake", "mingw-w64-x86_64.cmake")],
        **quiet)
    run(["cmake", "--build", win, "-j%d" % jobs, "--target", "Nopi", "bench_floor",
         "bench_minwin", "bench_frame", "probe"], **quiet)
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
    """One harness session (its own Xvfb with xcompmgr, a prefix cloned from
    the build tree's template, a HOME whose sound goes to the harness's
    sound card, which plays at a card's pace into a sink) with a persistent
    wineserver, so that every measured
    program finds the server ready and the same one is there to be measured
    from start to end."""

    def __init__(self, name, card):
        self.session = winesession.Session(name=name, card=card).start()
        self.env = self.session.env
        self.path = self.session.prefix
        run(["wineserver", "-p"], env=self.env, timeout=60, check=False,
            stderr=subprocess.DEVNULL)
        # The first Windows program brings up the prefix's services and
        # explorer; that is part of no measurement.
        # (Not through a pipe: the services it starts would hold it open.)
        run(["wine", "cmd", "/c", "exit"], env=self.env, cwd=self.session.dir,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            timeout=120, check=False)

    def server_pid(self):
        return prefix_pid(self.path, lambda comm: comm.startswith("wineserver"))

    def popen(self, args, cwd):
        return subprocess.Popen(["wine"] + args, env=self.env, cwd=cwd, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        self.session.stop()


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


# ---------------------------------------------------------------------------
# 1 and 4: idle CPU and the peak working set

# What counts: her process, its wineserver and the display's X server with
# its compositor, which draw what she pushes. The prefix's other Wine
# processes (services, winedevice, explorer) are reported beside it: they
# cost the same with or without her (one winedevice.exe alone polls at
# about 2.4 % of a core here), and counted in they would only dilute
# every ratio.
IDLE_PARTS = ("program", "server", "x")


# How often private memory is sampled during an idle run, in s.
MEMORY_SAMPLE_S = 2.0

# The window she sits on in the snapping case: left, top, width, height.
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


def idle_runs(prefixes, win, reps, seconds, settle, workdir):
    """Nopi, Nopi sitting on a window, the floor and the floor with one
    window run at the same time, each in a session of its own; the sessions
    rotate from run to run. For the snapping case another program's plain
    window (the e2e tests' probe.exe) is opened first in her session, the
    window in front that she then sits on and follows; its own CPU is not
    hers."""
    nopi_exe = NOPI_EXE or os.path.join(win, "Nopi.exe")
    snap_dir = snapping_copy(nopi_exe, workdir)
    floor_exe = os.path.join(win, "bench_floor.exe")
    programs = [("nopi", [nopi_exe], win),
                ("snapping", [os.path.join(snap_dir, "Nopi.exe")], snap_dir),
                ("floor", [floor_exe], win),
                ("window", [floor_exe, "window"], win)]
    results = []
    for r in range(reps):
        launched = []
        others = {}
        try:
            for i, (name, args, cwd) in enumerate(programs):
                prefix = prefixes[(i + r) % len(prefixes)]
                if name == "snapping":
                    probe = os.path.join(win, "probe.exe")
                    other = prefix.popen([probe, "open"] + [str(v) for v in FOLLOWED] + ["Other"],
                                         win)
                    launched.append((None, prefix, other, probe))
                    others[name] = {windows_pid(other, probe, prefix)}
                    time.sleep(2)
                launched.append((name, prefix, prefix.popen(args, cwd), args[0]))
            pids = {name: windows_pid(p, exe, prefix) for name, prefix, p, exe in launched if name}
            where = {name: prefix for name, prefix, _, _ in launched if name}
            # Her showing took the foreground; a click into the other window
            # gives it back, as a user does, and she sits on it.
            time.sleep(3)
            x, y, w, h = FOLLOWED
            run(["wine", os.path.join(win, "probe.exe"), "click", str(x + w // 2),
                 str(y + h * 3 // 4)], env=where["snapping"].env, stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
            time.sleep(settle)
            before = {n: session_cpu_ms(where[n], pids[n], others.get(n, ())) for n in pids}
            # Her memory moves with the sound device, open around each clip:
            # sampled through the minute, its median and its largest count.
            memory = {n: [] for n in pids}
            end = time.time() + seconds
            while time.time() < end:
                time.sleep(min(MEMORY_SAMPLE_S, max(0.0, end - time.time())))
                for n in pids:
                    memory[n].append(proc_memory_kb(pids[n]))
            after = {n: session_cpu_ms(where[n], pids[n], others.get(n, ())) for n in pids}
            row = {}
            for n in pids:
                for part in IDLE_PARTS + ("wine", "sink"):
                    row[n + "_" + part] = after[n][part] - before[n][part]
                row[n] = sum(row[n + "_" + part] for part in IDLE_PARTS)
                row[n + "_hwm_kb"] = proc_status_kb(pids[n], "VmHWM")
                row[n + "_private_kb"] = med([m[0] for m in memory[n]])
                row[n + "_private_max_kb"] = max(m[0] for m in memory[n])
                row[n + "_pss_kb"] = med([m[1] for m in memory[n]])
        finally:
            for _, _, p, _ in launched:
                end_popen(p)
        for n in pids:
            row[n + "_ratio"] = row[n] / row["window"] if row["window"] > 0 else float("inf")
        log("idle run %d/%d (%s): %s" % (r + 1, reps, load(), "; ".join(
            "%s %.0f ms (%s; other Wine %.0f, sink %.0f), %.2fx, private %.1f MB"
            % (n, row[n], " + ".join("%.0f" % row[n + "_" + p] for p in IDLE_PARTS),
               row[n + "_wine"], row[n + "_sink"], row[n + "_ratio"],
               row[n + "_private_kb"] / 1024.0)
            for n in pids)))
        results.append(row)
        time.sleep(1)
    return results


def load():
    """The machine's load average, for the log: the benchmark shares it."""
    with open("/proc/loadavg") as f:
        return "load %s" % " ".join(f.read().split()[:3])


# ---------------------------------------------------------------------------
# 2: start-up to the first frame on screen

def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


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
    probe = os.path.join(native, "bench_frameprobe")
    nopi_exe = NOPI_EXE or os.path.join(win, "Nopi.exe")
    minwin_exe = os.path.join(win, "bench_minwin.exe")
    size = png_size(os.path.join(SOURCE, "assets", "model0", "body.png"))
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
        for args in ([nopi_exe], [minwin_exe, str(size[0]), str(size[1])]):
            end_pid(probe_start(probe, prefix, size, args, win)[1])
            time.sleep(AFTER_KILL_S)
        for r in range(reps):
            order = [("nopi", [nopi_exe]), ("minimal", [minwin_exe, str(size[0]), str(size[1])])]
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
            log("start-up run %d/%d: Nopi %.0f ms, minimal %.0f ms, ratio %.2f"
                % (r + 1, reps, row["nopi"], row["minimal"], row["ratio"]))
            results.append(row)
    finally:
        end_popen(keeper)
    return results


# ---------------------------------------------------------------------------
# 3: one frame

def frame_runs(prefix, win, reps, workdir):
    exe = os.path.join(win, "bench_frame.exe")
    results = []
    for r in range(reps):
        out = os.path.join(workdir, "frame-%d.txt" % r)
        if os.path.exists(out):
            os.unlink(out)
        winpath = "Z:" + out.replace("/", "\\")
        p = prefix.popen([exe, winpath], win)
        try:
            p.wait(300)
        except subprocess.TimeoutExpired:
            end_popen(p)
            raise RuntimeError("bench_frame.exe did not finish")
        row = {}
        with open(out) as f:
            for line in f:
                m = re.match(r"model (\d+) frames (\d+) median_us ([0-9.]+) p90_us ([0-9.]+) "
                             r"push_us ([0-9.]+) fresh_us ([0-9.]+)", line)
                if m:
                    row[int(m.group(1))] = (float(m.group(3)), float(m.group(4)),
                                            float(m.group(5)), float(m.group(6)))
        if 0 not in row or 1 not in row:
            raise RuntimeError("bench_frame.exe wrote no result for both models")
        log("frame run %d/%d: model 0 %.0f us (p90 %.0f, bare push %.0f, fresh canvas %.0f), "
            "model 1 %.0f us (p90 %.0f, bare push %.0f, fresh canvas %.0f)"
            % ((r + 1, reps) + row[0] + row[1]))
        results.append(row)
    return results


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

def med(values):
    return statistics.median(values)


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


def verdict(ok):
    return "met" if ok else "**missed**"


NAMES = {"nopi": "Nopi", "snapping": "Nopi on a window she follows", "floor": "the floor",
         "window": "the floor with one window"}


def table(res, args):
    rows = []
    add = rows.append
    if "idle" in res:
        idle = res["idle"]
        secs = args.idle_seconds

        def cpu(n):
            return "%.0f ms (%s)" % (med([r[n] for r in idle]), " + ".join(
                "%.0f" % med([r[n + "_" + p] for r in idle]) for p in IDLE_PARTS))
        w = "floor with one window %s" % cpu("window")
        for n in ("nopi", "snapping"):
            ratio = med([r[n + "_ratio"] for r in idle])
            add(("1. Idle CPU over %d s, %s" % (secs, NAMES[n]), cpu(n), w, "%.2fx" % ratio,
                 "<= %.2fx" % GOALS["idle_ratio"], verdict(ratio <= GOALS["idle_ratio"])))
        add(("1. Idle CPU, the floor without a window", "", cpu("floor"),
             "%.2fx" % med([r["floor_ratio"] for r in idle]), "", ""))
        add(("1. The prefix's other Wine processes (not counted above)",
             "%.0f ms" % med([r["nopi_wine"] for r in idle]),
             "floor with one window %.0f ms" % med([r["window_wine"] for r in idle]), "", "", ""))
        add(("1. The sound sink's CPU (the harness's, not counted above)",
             "%.0f ms" % med([r["nopi_sink"] for r in idle]),
             "floor with one window %.0f ms" % med([r["window_sink"] for r in idle]), "", "", ""))
    if "startup" in res:
        st = res["startup"]
        ratio = med([r["ratio"] for r in st])
        add(("2. Start-up to first frame on screen",
             "%.0f ms" % med([r["nopi"] for r in st]),
             "minimal %.0f ms" % med([r["minimal"] for r in st]),
             "%.2fx" % ratio, "<= %.1fx" % GOALS["startup_ratio"],
             verdict(ratio <= GOALS["startup_ratio"])))
    if "frame" in res:
        for model in (0, 1):
            us = med([r[model][0] for r in res["frame"]])
            p90 = med([r[model][1] for r in res["frame"]])
            push = med([r[model][2] for r in res["frame"]])
            fresh = med([r[model][3] for r in res["frame"]])
            ratio = med([r[model][0] / r[model][2] for r in res["frame"]])
            add(("3. ComposeFrame, model %d" % model, "%.0f us (p90 %.0f)" % (us, p90),
                 "bare push %.0f us; a fresh canvas each frame %.0f us" % (push, fresh), "%.2fx (%.0f %% of 5 ms)" % (ratio, us / 50.0),
                 "<= %.2fx" % GOALS["frame_ratio"], verdict(ratio <= GOALS["frame_ratio"])))
    if "idle" in res:
        idle = res["idle"]

        def mb(n, key):
            return med([r["%s_%s_kb" % (n, key)] for r in idle]) / 1024.0
        for n in ("nopi", "snapping"):
            extra = med([(r[n + "_private_kb"] - r["window_private_kb"]) / 1024.0 for r in idle])
            add(("4. Private memory (PSS), %s" % NAMES[n],
                 "%.1f MB (%.1f), at most %.1f" % (mb(n, "private"), mb(n, "pss"),
                                                   mb(n, "private_max")),
                 "floor with one window %.1f MB (%.1f)" % (mb("window", "private"),
                                                           mb("window", "pss")),
                 "%+.1f MB" % extra, "<= +%.0f MB" % GOALS["private_extra_mb"],
                 verdict(extra <= GOALS["private_extra_mb"])))
        add(("4. Private memory (PSS), the floor without a window", "",
             "%.1f MB (%.1f)" % (mb("floor", "private"), mb("floor", "pss")), "", "", ""))
        add(("4. Peak resident size, DLL pages shared by every Wine process included",
             "%.1f MB" % mb("nopi", "hwm"), "floor with one window %.1f MB, without %.1f MB"
             % (mb("window", "hwm"), mb("floor", "hwm")), "", "", ""))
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

    head = ("Measure", "Nopi", "Reference", "Ratio", "Goal", "")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
    line = lambda r: "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"
    out = [line(head), "|" + "|".join("-" * (w + 2) for w in widths) + "|"]
    out += [line(r) for r in rows]
    m = res["machine"]
    out.append("")
    out.append("Machine: %s CPUs, %s; %s; Linux %s. Commit %s, %s." %
               (m["nproc"], m["cpu"], m["wine"], m["kernel"], m["commit"], m["date"]))
    out.append("Load average at the start %s, at the end %s." % (m["load"], load()[5:]))
    out.append("Runs: idle %d x %d s, start-up %d, frames %d x 2,000 per model; medians. "
               "CPU in ms as program + wineserver + X server and compositor; ratios to the "
               "floor with one window, taken in each run." %
               (args.idle_reps, args.idle_seconds, args.startup_reps, args.frame_reps))
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build-dir", default=os.path.join(SOURCE, "build", "bench"))
    ap.add_argument("--no-build", action="store_true", help="use what the build dir holds")
    ap.add_argument("--idle-reps", type=int, default=5)
    ap.add_argument("--idle-seconds", type=int, default=60)
    ap.add_argument("--settle", type=float, default=5.0,
                    help="seconds after launch before the idle minute starts")
    ap.add_argument("--startup-reps", type=int, default=11)
    ap.add_argument("--frame-reps", type=int, default=3)
    ap.add_argument("--only", default="idle,startup,frame,callgrind",
                    help="comma-separated parts to run")
    ap.add_argument("--nopi", help="measure this Nopi.exe instead of the one built here")
    ap.add_argument("--quick", action="store_true", help="1 idle run of 15 s, 3 starts, 1 frame run")
    args = ap.parse_args()
    become_subreaper()
    global NOPI_EXE
    if args.nopi:
        NOPI_EXE = os.path.abspath(args.nopi)
    if args.quick:
        args.idle_reps, args.idle_seconds, args.startup_reps, args.frame_reps = 1, 15, 3, 1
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

    prefixes = []
    try:
        if parts & {"idle", "startup", "frame"}:
            card = winesession.card_pcm_path(native)
            for i in range(4):
                prefixes.append(Prefix("bench-%d" % i, card))
        if "startup" in parts:
            res["startup"] = startup_runs(prefixes[0], native, win, args.startup_reps)
        if "frame" in parts:
            res["frame"] = frame_runs(prefixes[0], win, args.frame_reps, workdir)
        if "idle" in parts:
            res["idle"] = idle_runs(prefixes, win, args.idle_reps, args.idle_seconds,
                                    args.settle, workdir)
        if "callgrind" in parts:
            res["callgrind"] = callgrind_runs(native, workdir)
    finally:
        for p in prefixes:
            p.stop()
        reap()
    print(table(res, args))
    print()
    print("Reproduce: python3 bench/run.py%s" % ("" if not args.quick else " --quick"))
    shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
