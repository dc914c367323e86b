"""A private X session for one test file: Xvfb on a free display, a D-Bus session bus, openbox as
the window manager, optionally the accessibility bus, and cheap screenshots.

Every process started here is ended by its pid when the session closes, and is also told to end
(PR_SET_PDEATHSIG) if the driver itself is killed, so a timed-out test leaves nothing behind. The
driver is made a child subreaper, so that what the buses start on their own (the accessibility
bus daemon) comes back to it and is ended and reaped too.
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
from xwindows import XWindows

SCREEN = "1024x768x24"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "/usr/libexec/at-spi2-registryd"
_PR_SET_PDEATHSIG = 1
_PR_SET_CHILD_SUBREAPER = 36


class CaseFailure(AssertionError):
    """The one failure of the desktop tests: a check that did not hold or a wait that ran out."""


def check(condition, message):
    if not condition:
        raise CaseFailure(message)


def _end_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)
    # The end signals as a desktop leaves them, whatever the driver was started with (nohup).
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, signal.SIG_DFL)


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
            raise CaseFailure("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


_PROBE_TITLE = "tolmi-window-manager-probe"


def start_xvfb(displays, env, log, timeout, extra_args=(), screen=SCREEN):
    """Starts Xvfb on the first free display among `displays`; returns (process, ":N")."""
    for number in displays:
        ready_read, ready_write = os.pipe()
        # -noreset: by default the server resets when its last client leaves and refuses
        # connections meanwhile. The first clients of a session come and go (the probes that wait
        # for openbox), and openbox connecting during such a reset failed to open the display.
        server = start_child(["Xvfb", ":%d" % number, "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
                              *extra_args, "-displayfd", str(ready_write)],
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
    raise CaseFailure("no free X display among :%d to :%d" % (displays[0], displays[-1]))


def wait_until_windows_are_managed(env, x, timeout=20.0):
    """openbox announces itself before it takes windows, and a window mapped in between is never
    shown: seen here for the game's first window, more often with several sessions starting at
    once. So map a probe window until openbox manages one, then close it."""

    def probe_listed():
        return any(caption == _PROBE_TITLE for _, _, caption in x.clients())

    deadline = time.monotonic() + timeout
    while True:
        probe = start_child(["xmessage", "-title", _PROBE_TITLE, "-timeout", "10", "probe"], env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until("openbox to manage a probe window", probe_listed, timeout=2.0)
            break
        except CaseFailure:
            if time.monotonic() > deadline:
                raise
        finally:
            stop_child(probe)
    wait_until("the probe window to go", lambda: not probe_listed(), timeout=5.0)


def base_env():
    """The caller's environment without anything of its desktop: display, buses, platform."""
    env = {name: value for name, value in os.environ.items()
           if name not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                           "QT_QPA_PLATFORM", "SESSION_MANAGER", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON")}
    # The accessibility bus launcher reads and writes its settings through GSettings: in memory.
    env["GSETTINGS_BACKEND"] = "memory"
    return env


def _has_owner(connection, name):
    from gi.repository import GLib
    reply = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "NameHasOwner", GLib.Variant("(s)", (name,)), None, 0, 5000, None)
    return reply.unpack()[0]


def _bus(address):
    from gi.repository import Gio
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def start_session_bus(env, processes, timeout=10.0):
    """A D-Bus session bus of the session's own, as every desktop has one. Without it Qt's
    accessibility start-up runs `dbus-launch --autolaunch`, whose child inherits the game's
    preloads (sanitizer, frozen clock), can deadlock and outlives the session. Sets its address in
    env; the process goes to `processes`; what the bus starts on request comes back to this
    process (the subreaper) and is ended with the session."""
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_CHILD_SUBREAPER, 1)
    argv = ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"]
    if env.get("XDG_RUNTIME_DIR"):
        argv.append("--address=unix:dir=" + env["XDG_RUNTIME_DIR"])  # the socket in the session's folder
    bus = start_child(argv, env,
                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    processes.append(bus)
    readable, _, _ = select.select([bus.stdout], [], [], timeout)
    address = bus.stdout.readline().decode().strip() if readable else ""
    bus.stdout.close()
    if not address:
        raise CaseFailure("the D-Bus session bus did not start")
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    return address


def _say_screen_reader_runs(session):
    """Sets the bus's status as a screen reader does when it starts: accessibility on, and where
    the bus still tells it apart (at-spi2-core 2.46 and 2.56), a screen reader on. at-spi2-core
    2.62 (Debian unstable) has only IsEnabled, and its launcher refuses the --a11y and
    --screen-reader options that its usage still names, so the status is set over D-Bus."""
    from gi.repository import Gio, GLib
    shown = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Introspectable", "Introspect",
                              None, None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    for name in ("IsEnabled", "ScreenReaderEnabled"):
        if "'%s'" % name in shown or '"%s"' % name in shown:
            session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                              GLib.Variant("(ssv)", ("org.a11y.Status", name, GLib.Variant("b", True))), None,
                              Gio.DBusCallFlags.NONE, 5000, None)


def start_buses(env, processes, log, screen_reader=False, timeout=10.0):
    """The accessibility bus with its registry on the session bus (started first where env has
    none), all up before the game starts (Qt looks for them once, when it starts). With
    `screen_reader` the bus says that a screen reader runs, which is what turns Qt's
    accessibility on without being asked. The processes go to `processes`."""
    address = env.get("DBUS_SESSION_BUS_ADDRESS") or start_session_bus(env, processes, timeout)
    processes.append(start_child([BUS_LAUNCHER, "--launch-immediately"], env, stdin=subprocess.DEVNULL, stdout=log,
                                 stderr=log))
    session = _bus(address)
    try:
        wait_until("at-spi-bus-launcher to own org.a11y.Bus", lambda: _has_owner(session, "org.a11y.Bus"), timeout)
        if screen_reader:
            _say_screen_reader_runs(session)
        from gi.repository import Gio
        accessibility_address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                                  None, None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        accessibility = _bus(accessibility_address)
        try:
            processes.append(start_child([REGISTRY], env, stdin=subprocess.DEVNULL, stdout=log, stderr=log))
            wait_until("at-spi2-registryd to own org.a11y.atspi.Registry",
                       lambda: _has_owner(accessibility, "org.a11y.atspi.Registry"), timeout)
        finally:
            accessibility.close_sync(None)
    finally:
        session.close_sync(None)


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


def strays(processes):
    """Processes that came back to this process (the subreaper) and are none of `processes`:
    what something started and left behind."""
    own = {process.pid for process in processes}
    return [pid for pid in _orphans() if pid not in own]


def stop_processes(processes):
    """Ends the processes by their pids, last started first, then the orphans the buses left to
    this process."""
    for process in reversed(processes):
        stop_child(process)
    processes.clear()
    orphans = _orphans()
    for pid in orphans:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    end = time.monotonic() + 3
    for pid in orphans:
        while time.monotonic() < end:
            try:
                if os.waitpid(pid, os.WNOHANG) != (0, 0):
                    break
            except ChildProcessError:
                break
            time.sleep(0.02)


class XSession:
    def __init__(self, displays, workdir, accessibility=False, screen=None, screen_reader=False, session_bus=True,
                 window_manager="openbox"):
        self.workdir = workdir
        self._screen = screen or SCREEN
        self._fbdir = tempfile.mkdtemp(prefix="fb-", dir=workdir)
        self._shots = tempfile.mkdtemp(prefix="shots-", dir=workdir)
        self._shot_count = 0
        self._processes = []
        self._logs = []
        self.display = None
        self.x = None  # the display's windows and window manager (xwindows.XWindows)
        self.env = self._base_env()
        # What the session's processes leave behind comes back to this process, to be ended.
        ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_CHILD_SUBREAPER, 1)
        try:
            self._start_server(displays)
            # The buses' sockets go into a runtime folder of this session's own.
            self.env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="runtime-", dir=workdir)
            if session_bus or accessibility or screen_reader:
                start_session_bus(self.env, self._processes)
            if window_manager:
                self._start_window_manager(window_manager)
            if accessibility or screen_reader:
                start_buses(self.env, self._processes, self._log("buses.log"), screen_reader=screen_reader)
        except BaseException:
            self.close()
            raise

    @staticmethod
    def _base_env():
        return base_env()

    def _log(self, name):
        log = open(os.path.join(self.workdir, name), "ab")
        self._logs.append(log)
        return log

    def _start_server(self, displays):
        server, self.display = start_xvfb(displays, self.env, self._log("xvfb.log"), timeout=15.0,
                                          extra_args=["-fbdir", self._fbdir], screen=self._screen)
        self._processes.append(server)
        self.env["DISPLAY"] = self.display
        self.x = XWindows(self.display)

    def _start_window_manager(self, name):
        log = self._log(name + ".log")
        if name == "openbox":
            argv = ["openbox", "--sm-disable"]
            if os.path.exists("/etc/xdg/openbox/rc.xml"):
                argv += ["--config-file", "/etc/xdg/openbox/rc.xml"]  # the stock setup, whatever $HOME holds
        else:
            argv = ["mutter", "--x11", "--sm-disable"]  # GNOME's window manager, on the session's bus
        # Whatever the window manager keeps of its own goes into the session's folder.
        env = dict(self.env, HOME=self.env["XDG_RUNTIME_DIR"])
        self._processes.append(start_child(argv, env, stdin=subprocess.DEVNULL, stdout=log, stderr=log))

        wait_until("%s to manage the screen" % name, self.x.managed, timeout=10)
        wait_until_windows_are_managed(self.env, self.x)

    def strays(self):
        """Pids of processes left to the driver that the session did not start itself."""
        return strays(self._processes)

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
        if self.x is not None:
            self.x.close()
            self.x = None
        stop_processes(self._processes)
        for log in self._logs:
            log.close()
        self._logs = []
        shutil.rmtree(self._fbdir, ignore_errors=True)
        shutil.rmtree(self._shots, ignore_errors=True)
