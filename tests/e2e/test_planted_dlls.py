"""No DLL planted beside Nopi.exe or in her working folder ever loads in
her: a download folder full of files is where she is most often started
from. The names planted are those of every DLL her process loads in a run
that uses each part of her, as the process itself lists them; each planted
DLL leaves a marker file wherever it is loaded."""

import glob
import os
import shutil
import time

import nopi_e2e as e2e

PLANTED = os.path.join(e2e.winesession.win_dir(), "planted.dll")


class PlantedDlls(e2e.TestCase):
    def open_dialog(self, item, title):
        self.s.open_tray_menu()
        self.s.choose(item)
        return self.s.wait_window(cls=e2e.MASCOT_CLASS, title=title, visible=True)

    def use_every_part(self, since):
        """Her voice, a press on her, the Options dialog with its palette and
        Save, the Alert dialog with its calendar, the About window; then
        the paths of every module her process holds."""
        her = self.s.wait_mascot()
        self.s.wait_sound(timeout=20, since=since)
        self.s.click(her.left + 75, her.top + 49)
        e2e.wait_for("the settings saved", self.s.ini_bytes, 10)

        options = self.open_dialog("Options", "Nopi Options")
        controls = {c.id: c for c in self.s.controls(options.hwnd)}
        self.s.click(*controls[4].center)           # Pick Color
        self.s.wait_window(cls=e2e.MASCOT_CLASS, visible=True,
                           where=lambda w: w.client == (104, 104))
        self.s.click(*controls[14].center)          # Save
        e2e.wait_for("Options closed", lambda: self.s.window(options.hwnd) is None, 10)

        alert = self.open_dialog("Set Alert", "Nopi Alert")
        picker = {c.id: c for c in self.s.controls(alert.hwnd)}[16]
        self.s.click(picker.right - 8, picker.center[1])    # its calendar
        time.sleep(0.5)
        self.s.keys("escape")
        self.s.close_window(alert.hwnd)
        e2e.wait_for("Alert closed", lambda: self.s.window(alert.hwnd) is None, 10)

        self.s.open_tray_menu()
        self.s.choose("About")
        self.s.wait_window(cls=e2e.MASCOT_CLASS, title="About Nopi", visible=True)
        return self.s.modules(her.pid)

    def run_her(self, cwd=None):
        since = time.time()
        nopi = self.s.launch(cwd=cwd)
        modules = self.use_every_part(since)
        self.s.quit_from_tray()
        self.assertEqual(nopi.wait(15), 0)
        self.s.wait_no_window(cls=e2e.MASCOT_CLASS)
        return modules

    def test_no_planted_dll_ever_loads(self):
        modules = self.run_her()
        # All but the exe and the hook that the probe puts into her.
        names = sorted({m.rsplit("\\", 1)[-1] for m in modules[1:]
                        if not m.lower().endswith("\\probehook.dll")})
        # The exe first, then what she needs: the list is the real one.
        self.assertTrue(modules[0].lower().endswith("\\nopi.exe"), modules[0])
        for needed in ("gdiplus.dll", "windowscodecs.dll", "dsound.dll", "comctl32.dll", "shell32.dll"):
            self.assertIn(needed, [n.lower() for n in names])

        work = os.path.join(self.s.dir, "work")
        os.makedirs(work)
        for folder in (self.s.app_dir, work):
            for name in names:
                shutil.copy(PLANTED, os.path.join(folder, name))
        # A planted DLL that loads refuses to, which may stop her: the
        # markers tell first what happened.
        try:
            self.run_her(cwd=work)
            failed = None
        except AssertionError as e:
            failed = e
        loaded = sorted(os.path.basename(p)[:-len(".loaded")]
                        for folder in (self.s.app_dir, work)
                        for p in glob.glob(os.path.join(folder, "*.loaded")))
        # Under Wine a module's listed path is no proof: where it takes its
        # own DLL in place of a file of that name, it lists that file's path.
        self.assertEqual(loaded, [], "planted DLLs that loaded, of %d names planted" % len(names))
        if failed:
            raise failed


if __name__ == "__main__":
    e2e.main()
