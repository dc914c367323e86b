"""A private Wayland session for the end-to-end cases: weston on its headless backend (no screen,
no input devices), with the project's input module (tests/wayland/input_module.c) loaded into it
for a seat whose pointer and keyboard the cases drive, and a D-Bus session with the
accessibility bus, through which the cases read the texts the game shows.

Every process started here is ended by its pid when the session closes (and told to end if the
driver dies), and the runtime folder is the session's own.
"""

import os
import shutil
import socket
import subprocess
import tempfile

from PIL import Image

from xsession import CaseFailure, base_env, start_buses, start_child, stop_processes, wait_until
from xwd_png import rgba_rows

SCREEN = (1024, 768)

# linux/input-event-codes.h
KEYS = {
    "Escape": 1, "BackSpace": 14, "Tab": 15, "Return": 28, "ctrl": 29, "shift": 42, "alt": 56, "space": 57,
    "F4": 62, "KP_Enter": 96, "Up": 103, "Down": 108, "a": 30, "b": 48, "c": 46,
    "1": 2, "2": 3, "3": 4, "4": 5, "5": 6, "6": 7, "7": 8, "8": 9, "9": 10, "0": 11,
}
LEFT_BUTTON = 272


class WestonSession:
    def __init__(self, module, workdir, timeout=20.0):
        self.workdir = workdir
        self.runtime = tempfile.mkdtemp(prefix="runtime-", dir=workdir)
        os.chmod(self.runtime, 0o700)
        self.socket_name = "wayland-tolmi-%d" % os.getpid()
        self._control_path = os.path.join(self.runtime, "control")
        self._processes = []
        self._logs = []
        self._control = None
        self.env = self._base_env()
        try:
            self._start_weston(module, timeout)
            self._start_accessibility()
        except BaseException:
            self.close()
            raise

    def _base_env(self):
        env = base_env()
        env["XDG_RUNTIME_DIR"] = self.runtime
        return env

    def _log(self, name):
        log = open(os.path.join(self.workdir, name), "ab")
        self._logs.append(log)
        return log

    def _start_weston(self, module, timeout):
        env = dict(self.env, TOLMI_WESTON_CONTROL=self._control_path)
        # No panel: weston places windows where it likes, and a panel drawn over the top of the
        # screen would hide the title bar of a window placed under it.
        config = os.path.join(self.workdir, "weston.ini")
        with open(config, "w", encoding="utf-8") as ini:
            ini.write("[shell]\npanel-position=none\n")
        # --debug lets weston-screenshooter take the screen, in this private compositor only;
        # the pixman renderer draws it (the headless default draws nothing).
        argv = ["weston", "--backend=headless-backend.so", "--socket=" + self.socket_name, "--debug",
                "--width=%d" % SCREEN[0], "--height=%d" % SCREEN[1], "--use-pixman", "--idle-time=0",
                "--config=" + config, "--modules=" + module, "--log=" + os.path.join(self.workdir, "weston.log")]
        self._processes.append(start_child(argv, env, stdin=subprocess.DEVNULL, stdout=self._log("weston.out"),
                                           stderr=subprocess.STDOUT))

        def connected():
            if self._processes[0].poll() is not None:
                raise CaseFailure("weston ended with status %d (see weston.log)" % self._processes[0].returncode)
            try:
                control = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                control.connect(self._control_path)
                return control
            except OSError:
                return None

        self._control = wait_until("weston's input module to listen", connected, timeout)
        self._reader = self._control.makefile("r", encoding="utf-8", errors="replace")
        # The shell's own client (background and panel) is up once weston answers a listing.
        self.windows()
        self.env["WAYLAND_DISPLAY"] = self.socket_name

    def _start_accessibility(self):
        start_buses(self.env, self._processes, self._log("buses.log"))

    # --- the input module's commands -------------------------------------------------------

    def command(self, line):
        self._control.sendall((line + "\n").encode())
        answer = self._reader.readline().rstrip("\n")
        if answer != "ok":
            raise CaseFailure("weston's input module: %s -> %s" % (line, answer or "no answer"))

    def windows(self):
        """Top-level windows: dicts with pid, x, y (the window's corner on the screen, decoration
        included), width, height (the same), active, caption and, where the module offers
        decorations (decorations()), compositor_frame (whether it chose to draw the window's frame)
        and first_frame (the size of the window's first frame, (0, 0) until it has one)."""
        self._control.sendall(b"windows\n")
        found = []
        while True:
            line = self._reader.readline()
            if line == "":
                raise CaseFailure("weston's input module closed the connection")
            line = line.rstrip("\n")
            if line == ".":
                return found
            pid, vx, vy, gx, gy, width, height, active, frame, first_width, first_height, caption = line.split("\t", 11)
            found.append({"pid": int(pid), "x": int(vx) + int(gx), "y": int(vy) + int(gy), "width": int(width),
                          "height": int(height), "active": active == "1", "caption": caption,
                          "compositor_frame": frame == "server",
                          "first_frame": (int(first_width), int(first_height))})

    def click(self, x, y):
        self.command("move %d %d" % (x, y))
        self.command("button %d 1" % LEFT_BUTTON)
        self.command("button %d 0" % LEFT_BUTTON)

    def key(self, combination):
        """Presses and releases a key, with modifiers written before it: "shift+Return"."""
        names = combination.split("+")
        codes = [KEYS[name] for name in names]
        for code in codes:
            self.command("key %d 1" % code)
        for code in reversed(codes):
            self.command("key %d 0" % code)

    def pointer_grabbed(self):
        """Whether weston holds the pointer for itself, as while it moves a window."""
        self._control.sendall(b"grabbed\n")
        answer = self._reader.readline().rstrip("\n")
        if answer not in ("0", "1"):
            raise CaseFailure("weston's input module: grabbed -> %s" % (answer or "no answer"))
        return answer == "1"

    def first_frame(self, pid):
        """When the process's first top-level window first showed content (CLOCK_MONOTONIC
        seconds, the clock of time.monotonic()), or None while it has not."""
        self._control.sendall(b"first-frame %d\n" % pid)
        answer = self._reader.readline().rstrip("\n")
        if answer == "none":
            return None
        try:
            return float(answer)
        except ValueError:
            raise CaseFailure("weston's input module: first-frame -> %s" % (answer or "no answer"))

    def decorations(self, when):
        """Has weston offer server-side decorations from now on, chosen "unasked", "asked" or
        "never" (see the input module)."""
        self.command("decorations " + when)

    def close_window(self, pid, caption):
        self.command("close %d %s" % (pid, caption))

    def screenshot(self):
        """The screen as (width, height, rows of RGBA bytes), through weston-screenshooter."""
        folder = tempfile.mkdtemp(prefix="shot-", dir=self.workdir)
        try:
            result = subprocess.run(["weston-screenshooter"], env=self.env, cwd=folder, capture_output=True,
                                    timeout=15)
            shots = [name for name in os.listdir(folder) if name.endswith(".png")]
            if result.returncode != 0 or len(shots) != 1:
                raise CaseFailure("weston-screenshooter took no picture: %s"
                                   % result.stderr.decode(errors="replace").strip())
            with Image.open(os.path.join(folder, shots[0])) as shot:
                return shot.width, shot.height, rgba_rows(shot)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def close(self):
        if self._control is not None:
            self._control.close()
            self._control = None
        stop_processes(self._processes)
        for log in self._logs:
            log.close()
        self._logs = []
