"""A private desktop for one accessibility check: Xvfb with openbox, a D-Bus session bus, and the
accessibility bus (at-spi-bus-launcher with at-spi2-registryd) saying that a screen reader is on.

Nothing of the caller's desktop is used: the display, both buses and the runtime folder are new.
Every process is ended by its pid when the session closes, and is told to end (PR_SET_PDEATHSIG)
if the check itself is killed. The check is made a child subreaper, so that what the buses start
on their own (the accessibility bus daemon) comes back to it and is ended and reaped too.
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The end-to-end tests' session code knows when openbox really takes windows.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import xsession  # noqa: E402

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "/usr/libexec/at-spi2-registryd"
TOOLS = ["Xvfb", "openbox", "xprop", "xdotool", "xmessage", "wmctrl", "dbus-daemon", BUS_LAUNCHER, REGISTRY]

_PR_SET_CHILD_SUBREAPER = 36
_libc = ctypes.CDLL(None, use_errno=True)


class SessionError(Exception):
    pass


class Deadline:
    """The time left for the whole check; every wait takes the smaller of its own limit and this."""

    def __init__(self, seconds):
        self._end = time.monotonic() + seconds

    def limit(self, seconds):
        return max(0.0, min(seconds, self._end - time.monotonic()))


def missing_tools():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


def wait_until(what, probe, seconds, interval=0.02):
    """Polls probe() until it gives a true value and returns that; fails after `seconds`."""
    end = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= end:
            raise SessionError("timed out after %.1f s waiting for %s" % (seconds, what))
        time.sleep(interval)


_end_with_parent = xsession._end_with_parent
_stop = xsession.stop_child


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


class DesktopSession:
    def __init__(self, displays, deadline):
        self._deadline = deadline
        self._processes = []
        self.folder = tempfile.mkdtemp(prefix="tolmi-a11y-")
        runtime = os.path.join(self.folder, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = {name: value for name, value in os.environ.items()
                    if name not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                    "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER", "QT_QPA_PLATFORM",
                                    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON")}
        # The launcher reads and writes its settings through GSettings: keep them in memory.
        self.env.update({"XDG_RUNTIME_DIR": runtime, "GSETTINGS_BACKEND": "memory"})
        _libc.prctl(_PR_SET_CHILD_SUBREAPER, 1)
        try:
            self._start_x_server(displays)
            self._start_window_manager()
            self._start_session_bus()
            self._start_accessibility_bus()
        except BaseException:
            self.print_logs()
            self.close()
            raise

    def log(self, name):
        return os.path.join(self.folder, name + ".log")

    def start(self, argv, log_name, env=None):
        """Starts a program in this session; its output goes to the log `log_name`."""
        with open(self.log(log_name), "ab") as log:
            process = subprocess.Popen(argv, env=env or self.env, stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=log, preexec_fn=_end_with_parent, cwd=self.folder)
        self._processes.append(process)
        return process

    def print_logs(self):
        """Writes out what the session's programs printed, for a failure's report."""
        for name in sorted(os.listdir(self.folder)):
            if name.endswith(".log") and os.path.getsize(os.path.join(self.folder, name)):
                print("--- %s ---" % name)
                with open(os.path.join(self.folder, name), errors="replace") as log:
                    sys.stdout.write(log.read())

    def _start_x_server(self, displays):
        with open(self.log("xvfb"), "ab") as log:
            try:
                server, display = xsession.start_xvfb(displays, self.env, log, timeout=self._deadline.limit(10))
            except xsession.SessionError as error:
                raise SessionError(str(error)) from None
        self._processes.append(server)
        self.env["DISPLAY"] = display

    def _start_window_manager(self):
        argv = ["openbox", "--sm-disable"]
        if os.path.exists("/etc/xdg/openbox/rc.xml"):
            argv += ["--config-file", "/etc/xdg/openbox/rc.xml"]  # the stock set-up, whatever $HOME holds
        self.start(argv, "openbox")

        def managing():
            result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                    capture_output=True, text=True, timeout=5)
            return "window id" in result.stdout

        wait_until("openbox to manage the screen", managing, self._deadline.limit(10))
        try:
            xsession.wait_until_windows_are_managed(self.env, self._deadline.limit(20))
        except xsession.SessionError as error:
            raise SessionError(str(error)) from None

    def _start_session_bus(self):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                               env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, preexec_fn=_end_with_parent)
        self._processes.append(bus)
        readable, _, _ = select.select([bus.stdout], [], [], self._deadline.limit(10))
        address = bus.stdout.readline().decode().strip() if readable else ""
        if not address:
            raise SessionError("the D-Bus session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_accessibility_bus(self):
        from gi.repository import Gio

        # --screen-reader=1 sets org.a11y.Status.ScreenReaderEnabled, as a running screen reader
        # does: that is what turns Qt's AT-SPI bridge on.
        self.start([BUS_LAUNCHER, "--launch-immediately", "--a11y=1", "--screen-reader=1"], "at-spi-bus-launcher")
        session = Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        wait_until("at-spi-bus-launcher to own org.a11y.Bus", lambda: _has_owner(session, "org.a11y.Bus"),
                   self._deadline.limit(10))
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
                                    Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        accessibility = Gio.DBusConnection.new_for_address_sync(
            address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.start([REGISTRY], "at-spi2-registryd")
        wait_until("at-spi2-registryd to own org.a11y.atspi.Registry",
                   lambda: _has_owner(accessibility, "org.a11y.atspi.Registry"), self._deadline.limit(10))
        accessibility.close_sync(None)
        session.close_sync(None)

    def close(self):
        for process in reversed(self._processes):
            _stop(process)
        self._processes = []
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


def _has_owner(connection, name):
    from gi.repository import GLib
    reply = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "NameHasOwner", GLib.Variant("(s)", (name,)), None, 0, 5000, None)
    return reply.unpack()[0]
