"""The programs of a private desktop, shared by the end-to-end tests and the accessibility check:
Xvfb on the first free display of a range, openbox managing its screen, a D-Bus session bus, and
the accessibility bus (at-spi-bus-launcher with at-spi2-registryd).

Every process started here is ended by its pid when the desktop closes, and is also told to end
(PR_SET_PDEATHSIG) if the driver itself is killed, so a timed-out test leaves nothing behind.
"""

import ctypes
import os
import select
import signal
import subprocess
import time

SCREEN = "1024x768x24"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "/usr/libexec/at-spi2-registryd"
ACCESSIBILITY_TOOLS = ["dbus-daemon", BUS_LAUNCHER, REGISTRY]
# What would tie a program started here to the caller's own desktop.
CALLERS_DESKTOP = ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                   "QT_QPA_PLATFORM", "SESSION_MANAGER")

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
        if time.monotonic() >= deadline:
            raise SessionError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def environment_without_callers_desktop(*also_dropped):
    return {name: value for name, value in os.environ.items()
            if name not in CALLERS_DESKTOP and name not in also_dropped}


class PrivateDesktop:
    """Starts the desktop's programs one by one; `env` gains each one's address as it comes up.
    Logs go to `folder`/NAME.log. close() ends them all, the last started first."""

    def __init__(self, folder, env):
        self.folder = folder
        self.env = env
        self.display = None
        self._processes = []

    def limit(self, seconds):
        """The time a wait of `seconds` may take; a driver with one deadline for all narrows it."""
        return seconds

    def log(self, name):
        return os.path.join(self.folder, name + ".log")

    def start(self, argv, log_name, env=None):
        """Starts a program in this desktop; its output goes to the log `log_name`."""
        with open(self.log(log_name), "ab") as log:
            process = start_child(argv, env or self.env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                  cwd=self.folder)
        self._processes.append(process)
        return process

    def start_x_server(self, displays, wait, fbdir=None):
        """Xvfb on the first display of `displays` that is free; `fbdir` keeps its screen in a file."""
        for number in displays:
            ready_read, ready_write = os.pipe()
            argv = ["Xvfb", ":%d" % number, "-screen", "0", SCREEN, "-nolisten", "tcp"]
            argv += ["-fbdir", fbdir] if fbdir else []
            with open(self.log("xvfb"), "ab") as log:
                server = start_child(argv + ["-displayfd", str(ready_write)], self.env, pass_fds=(ready_write,),
                                     stdin=subprocess.DEVNULL, stdout=log, stderr=log, cwd=self.folder)
            os.close(ready_write)
            # Xvfb writes its display number once it takes connections, or exits when the display is
            # in use. The number and its newline come in two writes: closing the pipe between them
            # kills it, so read up to the newline.
            answer = b""
            deadline = time.monotonic() + self.limit(wait)
            while not answer.endswith(b"\n"):
                readable, _, _ = select.select([ready_read], [], [], max(0.0, deadline - time.monotonic()))
                chunk = os.read(ready_read, 64) if readable else b""
                if not chunk:
                    break
                answer += chunk
            os.close(ready_read)
            if answer.strip() == str(number).encode():
                self._processes.append(server)
                self.display = ":%d" % number
                self.env["DISPLAY"] = self.display
                return
            stop_child(server)
        raise SessionError("no free X display among :%d to :%d" % (displays[0], displays[-1]))

    def start_window_manager(self, wait=10, settle=0.0):
        """openbox; returns once it manages the screen and `settle` seconds more have passed."""
        argv = ["openbox", "--sm-disable"]
        if os.path.exists("/etc/xdg/openbox/rc.xml"):
            argv += ["--config-file", "/etc/xdg/openbox/rc.xml"]  # the stock set-up, whatever $HOME holds
        self.start(argv, "openbox")

        def managing():
            result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                    capture_output=True, text=True, timeout=5)
            return "window id" in result.stdout

        wait_until("openbox to manage the screen", managing, self.limit(wait))
        time.sleep(settle)

    def start_session_bus(self, wait=10):
        bus = start_child(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"], self.env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self._processes.append(bus)
        readable, _, _ = select.select([bus.stdout], [], [], self.limit(wait))
        address = bus.stdout.readline().decode().strip() if readable else ""
        if not address:
            raise SessionError("the D-Bus session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_accessibility_bus(self, wait=10, screen_reader=False):
        """The accessibility bus and its registry, both up on return: Qt looks for them once, when
        it starts. With `screen_reader` the bus says a screen reader is on, as a running one does
        (org.a11y.Status.ScreenReaderEnabled): that alone turns Qt's AT-SPI bridge on. The launcher
        then writes that to GSettings, so the caller keeps those in memory."""
        from gi.repository import Gio

        argv = [BUS_LAUNCHER, "--launch-immediately"]
        argv += ["--a11y=1", "--screen-reader=1"] if screen_reader else []
        self.start(argv, "at-spi-bus-launcher")
        session = _connect(Gio, self.env["DBUS_SESSION_BUS_ADDRESS"])
        wait_until("at-spi-bus-launcher to own org.a11y.Bus", lambda: _has_owner(session, "org.a11y.Bus"),
                   self.limit(wait))
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
                                    Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        accessibility = _connect(Gio, address)
        self.start([REGISTRY], "at-spi2-registryd")
        wait_until("at-spi2-registryd to own org.a11y.atspi.Registry",
                   lambda: _has_owner(accessibility, "org.a11y.atspi.Registry"), self.limit(wait))
        accessibility.close_sync(None)
        session.close_sync(None)

    def close(self):
        for process in reversed(self._processes):
            stop_child(process)
        self._processes = []


def _connect(Gio, address):
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def _has_owner(connection, name):
    from gi.repository import GLib
    reply = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "NameHasOwner", GLib.Variant("(s)", (name,)), None, 0, 5000, None)
    return reply.unpack()[0]
