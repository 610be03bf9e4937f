"""`./nopi run`: Nopi.exe under Wine.

With a reachable $DISPLAY she runs there until she is quit from her menu,
in a prefix of her own in the build tree (build/run-prefix), beside which
nothing of the machine's own Wine setup is touched; her Nopi.ini is written
beside build/win/Nopi.exe.

Without one, she runs on a virtual display with a compositing manager for
a few seconds; a screenshot is saved and its path printed, and everything
started is stopped again.
"""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))

import winesession  # noqa: E402


def display_reachable(name):
    if not name:
        return False
    try:
        return subprocess.run(["xdpyinfo", "-display", name], capture_output=True,
                              timeout=10).returncode == 0
    except (OSError, subprocess.SubprocessError):
        return False


def run_on_display(display):
    prefix = os.path.join(winesession.build_dir(), "run-prefix")
    env = dict(os.environ)
    env.update({"WINEPREFIX": prefix, "WINEDEBUG": os.environ.get("NOPI_WINEDEBUG", "-all"),
                "WINEDLLOVERRIDES": winesession.DLL_OVERRIDES, "DISPLAY": display})
    if not os.path.isdir(os.path.join(prefix, "drive_c")):
        template = winesession.template_prefix()
        work = prefix + ".new"
        winesession.clone_prefix(template, work)
        # A real desktop has a window manager: let it manage Wine's windows,
        # as the test displays without one don't.
        subprocess.run(["wine", "reg", "delete", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed",
                        "/f"], env=dict(env, WINEPREFIX=work), capture_output=True, timeout=120)
        subprocess.run(["wineserver", "-w"], env=dict(env, WINEPREFIX=work), timeout=120)
        os.rename(work, prefix)
    exe = os.path.join(winesession.win_dir(), "Nopi.exe")
    print("Nopi runs on %s; quit her from her tray icon's menu." % display, flush=True)
    return subprocess.call(["wine", exe], env=env)


def run_headless(seconds):
    import nopi_e2e as e2e
    shots = os.path.join(winesession.build_dir(), "screenshots")
    os.makedirs(shots, exist_ok=True)
    path = os.path.join(shots, "nopi-%s.png" % time.strftime("%Y%m%d-%H%M%S"))
    with e2e.NopiSession(name="run") as s:
        nopi = s.launch()
        s.wait_mascot(timeout=30)
        time.sleep(seconds)
        s.screenshot(path)
        try:
            s.quit_from_tray()
            nopi.wait(15)
        except AssertionError:
            nopi.kill()
    print(path)
    return 0


def main(argv):
    seconds = float(os.environ.get("NOPI_RUN_SECONDS", "5"))
    display = os.environ.get("DISPLAY")
    if display_reachable(display):
        return run_on_display(display)
    return run_headless(seconds)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
