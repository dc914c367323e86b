"""A private X session for one group of cases: Xvfb on a free display, openbox as the window
manager, optionally a D-Bus session with the accessibility bus, and cheap screenshots.

Every process started here is ended by its pid when the session closes, and is also told to end
(PR_SET_PDEATHSIG) if the driver itself is killed, so a timed-out test leaves nothing behind.
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

from xwd_png import XwdImage, xwd_to_png

SCREEN = "1024x768x24"
_PR_SET_PDEATHSIG = 1


class SessionError(Exception):
    pass


def _end_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def start_child(argv, env, **kwargs):
    """Popen that ends the child when the driver dies."""
    return subprocess.Popen(argv, env=env, preexec_fn=_end_with_parent, **kwargs)


def stop_child(process, grace=3.0):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=grace)


def wait_until(what, probe, timeout, interval=0.02):
    """Polls probe() until it gives a true value and returns it; fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise SessionError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


_PROBE_TITLE = "tolmi-window-manager-probe"


def start_xvfb(displays, env, log, timeout, extra_args=(), screen=SCREEN):
    """Starts Xvfb on the first free display among `displays`; returns (process, ":N")."""
    for number in displays:
        ready_read, ready_write = os.pipe()
        server = start_child(["Xvfb", ":%d" % number, "-screen", "0", screen, "-nolisten", "tcp", *extra_args,
                              "-displayfd", str(ready_write)],
                             env, pass_fds=(ready_write,), stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        os.close(ready_write)
        # Xvfb writes the display number and a line end once it takes connections, or exits
        # (display in use). The two may come in two writes; read up to the line end: closing the
        # pipe early would kill it.
        answer = b""
        deadline = time.monotonic() + timeout
        while not answer.endswith(b"\n") and time.monotonic() < deadline:
            readable, _, _ = select.select([ready_read], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(ready_read, 64) if readable else b""
            if not chunk:
                break
            answer += chunk
        os.close(ready_read)
        if answer.strip() == str(number).encode():
            return server, ":%d" % number
        stop_child(server)
    raise SessionError("no free X display among :%d to :%d" % (displays[0], displays[-1]))


def wait_until_windows_are_managed(env, timeout=20.0):
    """openbox announces itself before it takes windows, and a window mapped in between is never
    shown: seen here for the game's first window, more often with several sessions starting at
    once. So map a probe window until openbox manages one, then close it."""

    def probe_listed():
        result = subprocess.run(["wmctrl", "-l"], env=env, capture_output=True, text=True, timeout=5)
        return _PROBE_TITLE in result.stdout

    deadline = time.monotonic() + timeout
    while True:
        probe = start_child(["xmessage", "-title", _PROBE_TITLE, "-timeout", "10", "probe"], env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until("openbox to manage a probe window", probe_listed, timeout=2.0)
            break
        except SessionError:
            if time.monotonic() > deadline:
                raise
        finally:
            stop_child(probe)
    wait_until("the probe window to go", lambda: not probe_listed(), timeout=5.0)


class XSession:
    def __init__(self, displays, workdir, accessibility=False, screen=None):
        self.workdir = workdir
        self._screen = screen or SCREEN
        self._fbdir = tempfile.mkdtemp(prefix="fb-", dir=workdir)
        self._shots = tempfile.mkdtemp(prefix="shots-", dir=workdir)
        self._shot_count = 0
        self._processes = []
        self._logs = []
        self.display = None
        self.env = self._base_env()
        try:
            self._start_server(displays)
            self._start_window_manager()
            if accessibility:
                self._start_accessibility()
        except BaseException:
            self.close()
            raise

    @staticmethod
    def _base_env():
        env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                     "QT_QPA_PLATFORM", "SESSION_MANAGER"):
            env.pop(name, None)
        return env

    def _log(self, name):
        log = open(os.path.join(self.workdir, name), "ab")
        self._logs.append(log)
        return log

    def _start_server(self, displays):
        server, self.display = start_xvfb(displays, self.env, self._log("xvfb.log"), timeout=15.0,
                                          extra_args=["-fbdir", self._fbdir], screen=self._screen)
        self._processes.append(server)
        self.env["DISPLAY"] = self.display

    def _start_window_manager(self):
        log = self._log("openbox.log")
        argv = ["openbox", "--sm-disable"]
        if os.path.exists("/etc/xdg/openbox/rc.xml"):
            argv += ["--config-file", "/etc/xdg/openbox/rc.xml"]  # the stock setup, whatever $HOME holds
        self._processes.append(start_child(argv, self.env, stdin=subprocess.DEVNULL, stdout=log, stderr=log))

        def managing():
            result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                    capture_output=True, text=True, timeout=5)
            return "window id" in result.stdout

        wait_until("openbox to manage the screen", managing, timeout=10)
        wait_until_windows_are_managed(self.env)


    def _start_accessibility(self):
        bus = start_child(["dbus-daemon", "--session", "--nofork", "--print-address=1"], self.env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self._processes.append(bus)
        readable, _, _ = select.select([bus.stdout], [], [], 10.0)
        address = bus.stdout.readline().decode().strip() if readable else ""
        if not address:
            raise SessionError("the D-Bus session did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        # Bring the accessibility bus and its registry up before the game starts: Qt looks for them
        # once, when it starts.
        from accessibility import ping
        ping(self.env)

    def snapshot(self, label):
        """Keeps a copy of the screen as it is now; turned into PNG only when a case fails."""
        self._shot_count += 1
        name = "%03d-%s.xwd" % (self._shot_count, "".join(c if c.isalnum() else "-" for c in label)[:60])
        try:
            shutil.copyfile(os.path.join(self._fbdir, "Xvfb_screen0"), os.path.join(self._shots, name))
        except OSError:
            pass

    def screen(self):
        """The screen as it is now."""
        with open(os.path.join(self._fbdir, "Xvfb_screen0"), "rb") as frame:
            return XwdImage(frame.read())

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
        for process in reversed(self._processes):
            stop_child(process)
        self._processes = []
        for log in self._logs:
            log.close()
        self._logs = []
        shutil.rmtree(self._fbdir, ignore_errors=True)
        shutil.rmtree(self._shots, ignore_errors=True)
