"""A private X session for one group of cases: Xvfb on a free display, openbox as the window
manager, optionally a D-Bus session with the accessibility bus (see private_desktop.py), and
cheap screenshots: Xvfb keeps its screen in a file, which is copied at each step.
"""

import os
import shutil
import tempfile

from private_desktop import PrivateDesktop, environment_without_callers_desktop
from xwd_png import xwd_to_png


class XSession(PrivateDesktop):
    def __init__(self, displays, workdir, accessibility=False):
        super().__init__(workdir, environment_without_callers_desktop())
        self.workdir = workdir
        self._fbdir = tempfile.mkdtemp(prefix="fb-", dir=workdir)
        self._shots = tempfile.mkdtemp(prefix="shots-", dir=workdir)
        self._shot_count = 0
        try:
            self.start_x_server(displays, wait=15.0, fbdir=self._fbdir)
            # openbox announces itself before it has finished starting. Measured here: a program
            # with a frozen clock that maps its first window within about half a second of that
            # never got managed in 2 of 5 fresh sessions; one second later none stalled in dozens
            # of runs.
            self.start_window_manager(settle=1.0)
            if accessibility:
                self.start_session_bus()
                self.start_accessibility_bus()
        except BaseException:
            self.close()
            raise

    def snapshot(self, label):
        """Keeps a copy of the screen as it is now; turned into PNG only when a case fails."""
        self._shot_count += 1
        name = "%03d-%s.xwd" % (self._shot_count, "".join(c if c.isalnum() else "-" for c in label)[:60])
        try:
            shutil.copyfile(os.path.join(self._fbdir, "Xvfb_screen0"), os.path.join(self._shots, name))
        except OSError:
            pass

    def discard_snapshots(self):
        for name in os.listdir(self._shots):
            os.remove(os.path.join(self._shots, name))

    def save_snapshots(self, folder):
        """Writes the kept screens as PNG files into folder; returns how many."""
        os.makedirs(folder, exist_ok=True)
        names = sorted(os.listdir(self._shots))
        for name in names:
            with open(os.path.join(self._shots, name), "rb") as source:
                png = xwd_to_png(source.read())
            with open(os.path.join(folder, name[:-4] + ".png"), "wb") as target:
                target.write(png)
        self.discard_snapshots()
        return len(names)

    def close(self):
        super().close()
        shutil.rmtree(self._fbdir, ignore_errors=True)
        shutil.rmtree(self._shots, ignore_errors=True)
