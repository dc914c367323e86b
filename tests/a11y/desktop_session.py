"""A private desktop for one accessibility check: Xvfb with openbox, a D-Bus session bus, and the
accessibility bus saying that a screen reader is on (the programs themselves are started by
tests/e2e/private_desktop.py, which the end-to-end tests use too).

Nothing of the caller's desktop is used: the display, both buses and the runtime folder are new.
The check is made a child subreaper, so that what the buses start on their own (the
accessibility bus daemon) comes back to it and is ended and reaped too.
"""

import ctypes
import os
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from private_desktop import (ACCESSIBILITY_TOOLS, PrivateDesktop, SessionError,  # noqa: E402,F401
                             environment_without_callers_desktop, wait_until)

TOOLS = ["Xvfb", "openbox", "xprop", "xdotool"] + ACCESSIBILITY_TOOLS

_PR_SET_CHILD_SUBREAPER = 36


class Deadline:
    """The time left for the whole check; every wait takes the smaller of its own limit and this."""

    def __init__(self, seconds):
        self._end = time.monotonic() + seconds

    def limit(self, seconds):
        return max(0.0, min(seconds, self._end - time.monotonic()))


def missing_tools():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


def _orphans():
    """Pids whose parent is this process but which it did not start itself (see the subreaper)."""
    mine = str(os.getpid())
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[1] == mine:
            found.append(int(entry))
    return found


class DesktopSession(PrivateDesktop):
    def __init__(self, displays, deadline):
        self._deadline = deadline
        super().__init__(tempfile.mkdtemp(prefix="tolmi-a11y-"),
                         environment_without_callers_desktop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        runtime = os.path.join(self.folder, "runtime")
        os.mkdir(runtime, 0o700)
        # The launcher reads and writes its settings through GSettings: keep them in memory.
        self.env.update({"XDG_RUNTIME_DIR": runtime, "GSETTINGS_BACKEND": "memory"})
        ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_CHILD_SUBREAPER, 1)
        try:
            self.start_x_server(displays, wait=10)
            self.start_window_manager()
            self.start_session_bus()
            # The screen reader's flag is what turns Qt's AT-SPI bridge on for the game.
            self.start_accessibility_bus(screen_reader=True)
        except BaseException:
            self.print_logs()
            self.close()
            raise

    def limit(self, seconds):
        return self._deadline.limit(seconds)

    def print_logs(self):
        """Writes out what the session's programs printed, for a failure's report."""
        for name in sorted(os.listdir(self.folder)):
            if name.endswith(".log") and os.path.getsize(os.path.join(self.folder, name)):
                print("--- %s ---" % name)
                with open(os.path.join(self.folder, name), errors="replace") as log:
                    sys.stdout.write(log.read())

    def close(self):
        super().close()
        for pid in _orphans():
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        end = time.monotonic() + 3
        while time.monotonic() < end:
            try:
                if os.waitpid(-1, os.WNOHANG) == (0, 0):
                    time.sleep(0.02)
            except ChildProcessError:
                break
        shutil.rmtree(self.folder, ignore_errors=True)
