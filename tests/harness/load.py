"""Runs the whole suite several times at once, each in a fresh clone of its
own, so that a test that fails only on a loaded machine fails here first.

    python3 tests/harness/load.py [--runs N] [--rounds R] [--stress] [--keep]
                                  [--ref REV] [-- CTEST ARGUMENTS]

(`./nopi load ...` runs this.) Each run is `git clone` of this checkout's
committed REV (HEAD unless --ref says otherwise) into a folder of its own
under $TMPDIR and `./nopi test` in it, from the first build on, as a
fresh clone and CI start. Three at once on this machine's cores is the load
that brought out every flake the suite has had: many Wine sessions, X
servers and compilers competing, which a busy loop alone does not make.

--stress adds stress-ng (Debian's stress-ng, installed if missing) beside
the runs: a worker per core busy with arithmetic, two workers that keep
touching a gigabyte of memory each, and two that write and sync files.

What it prints: a line per run as it ends (passed or failed, how long, and
the names of the failing tests), and a summary per round. A failed run's
log and its clone's build/test-sessions (the folders failed tests kept)
are kept under the report folder it names; a clone that passed is removed
unless --keep. The exit status is 0 when every run of every round passed.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))


def say(msg):
    sys.stdout.write("[load] %s\n" % msg)
    sys.stdout.flush()


def clone(rev, into):
    subprocess.run(["git", "clone", "-q", "--no-checkout", SOURCE, into], check=True)
    subprocess.run(["git", "-C", into, "checkout", "-q", "--detach", rev], check=True)


def failing_tests(log_path):
    """The names ctest lists under "The following tests FAILED"."""
    names = []
    try:
        with open(log_path, errors="replace") as f:
            text = f.read()
    except OSError:
        return names
    at = text.find("The following tests FAILED:")
    if at < 0:
        return names
    for line in text[at:].splitlines()[1:]:
        m = re.match(r"\s*\d+ - (\S+) \((.*)\)", line)
        if not m:
            break
        names.append("%s (%s)" % (m.group(1), m.group(2)))
    return names


def summary_line(log_path):
    try:
        with open(log_path, errors="replace") as f:
            for line in f:
                if "tests passed," in line:
                    return line.strip()
    except OSError:
        pass
    return "no ctest summary (the build or the set-up failed: see the log)"


def start_stress():
    if shutil.which("stress-ng") is None:
        say("installing stress-ng")
        subprocess.run(["apt-get", "install", "-y", "-q", "stress-ng"], check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"),
                       stdout=subprocess.DEVNULL)
    cores = os.cpu_count() or 2
    return subprocess.Popen(
        ["stress-ng", "--cpu", str(cores), "--cpu-method", "matrixprod",
         "--vm", "2", "--vm-bytes", "1G", "--hdd", "2", "--hdd-bytes", "256M", "--quiet"],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        start_new_session=True)


def stop(p):
    if p is None or p.poll() is not None:
        return
    try:
        os.killpg(p.pid, 15)
        p.wait(10)
    except (OSError, subprocess.TimeoutExpired):
        os.killpg(p.pid, 9)
        p.wait(10)


def run_round(number, args, rev, report):
    runs = []
    for i in range(args.runs):
        folder = tempfile.mkdtemp(prefix="nopi-load-%d-%d-" % (number, i + 1))
        clone(rev, folder)
        log_path = os.path.join(report, "round%d-run%d.log" % (number, i + 1))
        log = open(log_path, "w")
        p = subprocess.Popen(["./nopi", "test"] + args.ctest, cwd=folder, stdin=subprocess.DEVNULL,
                             stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        log.close()
        runs.append({"n": i + 1, "dir": folder, "log": log_path, "p": p, "t0": time.time()})
    say("round %d: %d runs of %s started" % (number, len(runs), rev[:10]))
    green = 0
    waiting = list(runs)
    while waiting:
        time.sleep(2)
        for r in list(waiting):
            rc = r["p"].poll()
            if rc is None:
                continue
            waiting.remove(r)
            took = time.time() - r["t0"]
            failed = failing_tests(r["log"])
            lost = os.path.join(r["dir"], "build", "test-sessions", "lost-starts.log")
            if os.path.isfile(lost):
                with open(lost) as f:
                    starts = f.read().splitlines()
                say("round %d run %d: Wine lost %d starts, each made again: %s"
                    % (number, r["n"], len(starts), "; ".join(l.split(" ", 2)[2] for l in starts)))
            if rc == 0:
                green += 1
                say("round %d run %d: passed in %.0f s: %s" % (number, r["n"], took, summary_line(r["log"])))
                if not args.keep:
                    shutil.rmtree(r["dir"], ignore_errors=True)
            else:
                say("round %d run %d: FAILED (%d) in %.0f s: %s" % (number, r["n"], rc, took,
                                                                   summary_line(r["log"])))
                for name in failed:
                    say("    %s" % name)
                sessions = os.path.join(r["dir"], "build", "test-sessions")
                if os.path.isdir(sessions):
                    kept = os.path.join(report, "round%d-run%d-sessions" % (number, r["n"]))
                    shutil.copytree(sessions, kept, symlinks=True, ignore_dangling_symlinks=True)
                    say("    kept %s" % kept)
                if not args.keep:
                    shutil.rmtree(r["dir"], ignore_errors=True)
    say("round %d: %d of %d green" % (number, green, len(runs)))
    return green


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--runs", type=int, default=3, help="suites at once (3)")
    ap.add_argument("--rounds", type=int, default=1, help="rounds, one after another (1)")
    ap.add_argument("--stress", action="store_true", help="add CPU, memory and disk pressure")
    ap.add_argument("--keep", action="store_true", help="keep every clone")
    ap.add_argument("--ref", default="HEAD", help="the commit to test (HEAD)")
    ap.add_argument("ctest", nargs="*", help="arguments for ctest, after --")
    args = ap.parse_args(argv)
    rev = subprocess.run(["git", "-C", SOURCE, "rev-parse", args.ref], check=True,
                         capture_output=True, text=True).stdout.strip()
    if subprocess.run(["git", "-C", SOURCE, "status", "--porcelain", "--untracked-files=no"],
                      capture_output=True, text=True).stdout.strip():
        say("note: the checkout has changes that are not committed; the clones test %s without them"
            % rev[:10])
    report = tempfile.mkdtemp(prefix="nopi-load-report-")
    say("logs in %s" % report)
    stress = start_stress() if args.stress else None
    total = green = 0
    try:
        for n in range(1, args.rounds + 1):
            green += run_round(n, args, rev, report)
            total += args.runs
    finally:
        stop(stress)
    say("%d of %d runs green; logs in %s" % (green, total, report))
    return 0 if green == total else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
