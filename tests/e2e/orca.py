"""Orca, the desktop's screen reader, listening to the game in the session's X display, and what it
says: the lines of its debug log that give its speech ("SPEECH OUTPUT: '...'"). Speech goes to
speech-dispatcher, which Orca starts itself; its dummy module is enough, nothing need be heard.

Orca started with --replace ends every process of its user named `orca`. So that nothing else on
the machine is touched, it runs in a PID namespace of its own (unshare --pid --fork --mount-proc:
it sees no other process, and every process it starts ends with it) and, under root, as the
unprivileged user `nobody`, with a home and runtime folder of its own. The accessibility buses
then belong to that user too (at-spi's bus lets its owner and root in): the session bus, started
here with a policy that lets both users in, the accessibility bus launcher and its registry. The
game, as root, reaches them as any program does. Run by another user, Orca stays that user and
gets its PID namespace inside a user namespace of its own.
"""

import os
import pwd
import re
import shutil
import subprocess
import tempfile
import time

from xsession import (BUS_LAUNCHER, REGISTRY, CaseFailure, _bus, _has_owner, _say_screen_reader_runs, start_child,
                      stop_child, wait_until)

UNPRIVILEGED = "nobody"
# Orca 43 follows the utterance with its voice settings ({...}), Orca 48 with nested ones.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*(?:\{.*\})?$")

# Orca writes its debug log through a buffered file: what it has said would reach the file
# kilobytes later. Put first on Orca's module path, this makes that one file line-buffered (and
# changes nothing else): each utterance is in the log as it is spoken.
_LINE_BUFFERED_LOG = """import builtins
import os

_open = builtins.open
_log = os.environ.get("TOLMI_ORCA_DEBUG_FILE")


def _open_log_line_buffered(file, mode="r", *args, **kwargs):
    if file == _log and "w" in mode and not args and "buffering" not in kwargs:
        kwargs["buffering"] = 1
    return _open(file, mode, *args, **kwargs)


builtins.open = _open_log_line_buffered
"""

# speech-dispatcher's settings for its user: the dummy voice into ALSA's null device (there is no
# sound card, and no sound server).
_SPEECH_CONFIG = """AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "dummy" "sd_dummy" "dummy.conf"
DefaultModule dummy
"""

_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <include>/usr/share/dbus-1/session.conf</include>
  <policy context="default"><allow user="*"/></policy>
</busconfig>
"""


def missing_tools():
    return [tool for tool in ("orca", "speech-dispatcher", "unshare", "setpriv", "dbus-daemon", BUS_LAUNCHER,
                              REGISTRY) if shutil.which(tool) is None]


def namespace_command():
    """The command that gives Orca a PID namespace of its own: as root directly; as another user
    inside a user namespace of its own that maps the user to itself (D-Bus checks the uid a
    client names against the one the kernel gives)."""
    own = [] if os.geteuid() == 0 else ["--user", "--map-current-user"]
    return ["unshare"] + own + ["--pid", "--fork", "--kill-child", "--mount-proc"]


def namespace_problem():
    """Why Orca cannot have a PID namespace here, or None."""
    result = subprocess.run(namespace_command() + ["true"], capture_output=True, text=True, timeout=10)
    return None if result.returncode == 0 else "no PID namespace for Orca: " + result.stderr.strip()


class OrcaSession:
    """The buses of a desktop with a screen reader, and Orca itself, over the X display in `env`.
    env comes back with the buses' addresses, for the game."""

    def __init__(self, env, log, keep_in=None, timeout=20.0):
        self._keep_in = keep_in
        self._processes = []
        self._log = log
        self.folder = tempfile.mkdtemp(prefix="tolmi-orca-")
        self.debug_file = os.path.join(self.folder, "orca-debug.out")
        self._as_user = []
        self._user = None
        if os.geteuid() == 0:
            self._user = pwd.getpwnam(UNPRIVILEGED)
            self._as_user = ["setpriv", "--reuid=%d" % self._user.pw_uid, "--regid=%d" % self._user.pw_gid,
                             "--clear-groups", "--"]
        self.home = self._own_folder("home", 0o700)
        self.runtime = self._own_folder("runtime", 0o700)
        self._own(self.folder, 0o755)
        speech = os.path.join(self.home, ".config", "speech-dispatcher")
        os.makedirs(speech)
        with open(os.path.join(speech, "speechd.conf"), "w", encoding="utf-8") as out:
            out.write(_SPEECH_CONFIG)
        for folder in (os.path.join(self.home, ".config"), speech):
            self._own(folder, 0o755)
        self.env = dict(env, HOME=self.home, XDG_RUNTIME_DIR=self.runtime, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_DATA_HOME=os.path.join(self.home, ".local/share"),
                        XDG_CACHE_HOME=os.path.join(self.home, ".cache"), GSETTINGS_BACKEND="memory",
                        LANGUAGE="ru", LC_ALL="C.UTF-8", NO_AT_BRIDGE="1",
                        PYTHONPATH=self._own_folder("python", 0o755), TOLMI_ORCA_DEBUG_FILE=self.debug_file)
        with open(os.path.join(self.env["PYTHONPATH"], "sitecustomize.py"), "w", encoding="utf-8") as out:
            out.write(_LINE_BUFFERED_LOG)
        try:
            self._start_buses(timeout)
            env["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        except BaseException:
            self.close()
            raise

    def _own(self, path, mode):
        os.chmod(path, mode)
        if self._user is not None:
            os.chown(path, self._user.pw_uid, self._user.pw_gid)

    def _own_folder(self, name, mode):
        path = os.path.join(self.folder, name)
        os.mkdir(path)
        self._own(path, mode)
        return path

    def _start(self, argv, env, **kwargs):
        process = start_child(self._as_user + argv, env, stdin=subprocess.DEVNULL, **kwargs)
        self._processes.append(process)
        return process

    def _start_buses(self, timeout):
        config = os.path.join(self.folder, "session-bus.conf")
        with open(config, "w", encoding="utf-8") as out:
            out.write(_BUS_CONFIG)
        bus_folder = self._own_folder("bus", 0o755)
        bus = self._start(["dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile", "--print-address=1",
                           "--address=unix:dir=" + bus_folder], self.env, stdout=subprocess.PIPE, stderr=self._log)
        address = bus.stdout.readline().decode().strip()
        bus.stdout.close()
        if not address:
            raise CaseFailure("the session bus for the screen reader did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self._start([BUS_LAUNCHER, "--launch-immediately"], self.env, stdout=self._log, stderr=self._log)
        session = _bus(address)
        try:
            wait_until("at-spi-bus-launcher to own org.a11y.Bus", lambda: _has_owner(session, "org.a11y.Bus"), timeout)
            _say_screen_reader_runs(session)
            from gi.repository import Gio
            a11y_address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
                                             Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        finally:
            session.close_sync(None)
        self._start([REGISTRY], self.env, stdout=self._log, stderr=self._log)
        accessibility = _bus(a11y_address)
        try:
            wait_until("at-spi2-registryd to own org.a11y.atspi.Registry",
                       lambda: _has_owner(accessibility, "org.a11y.atspi.Registry"), timeout)
        finally:
            accessibility.close_sync(None)

    def start_orca(self, timeout=30.0):
        """Starts Orca and waits until it says that it is ready (its log's first speech)."""
        argv = namespace_command() + self._as_user + ["orca", "--replace", "--debug-file=" + self.debug_file]
        self._orca = start_child(argv, self.env, stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log)
        self._processes.append(self._orca)
        wait_until("Orca to start (its first speech)", lambda: self._alive() and self.spoken(), timeout)

    def _alive(self):
        if self._orca.poll() is not None:
            raise CaseFailure("Orca ended with status %d" % self._orca.returncode)
        return True

    def spoken(self):
        """Everything Orca has spoken so far, one utterance an item."""
        try:
            with open(self.debug_file, encoding="utf-8", errors="replace") as log:
                lines = log.read().splitlines()
        except FileNotFoundError:
            return []
        return [found.group(1) for found in map(SPEECH.search, lines) if found]

    def speech_after(self, count, until, timeout, settle=0.5):
        """What Orca speaks after its first `count` utterances: waits until until(new) holds (or
        the time runs out), then a little more for what follows at once."""
        end = time.monotonic() + timeout
        while time.monotonic() < end and not until(self.spoken()[count:]):
            self._alive()
            time.sleep(0.05)
        time.sleep(settle)
        return self.spoken()[count:]

    def wait_quiet(self, quiet=1.0, timeout=10.0):
        """Waits until Orca has said nothing new for `quiet` seconds (or the time runs out)."""
        end = time.monotonic() + timeout
        count, since = len(self.spoken()), time.monotonic()
        while time.monotonic() < end:
            self._alive()
            now = len(self.spoken())
            if now != count:
                count, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return
            time.sleep(0.05)

    def close(self):
        for process in reversed(self._processes):
            stop_child(process)
        self._processes.clear()
        # Orca's log, and speech-dispatcher's, stay with the session's logs.
        if self._keep_in:
            for kept, name in ((self.debug_file, "orca-debug.out"),
                               (os.path.join(self.runtime, "speech-dispatcher", "log", "speech-dispatcher.log"),
                                "speech-dispatcher.log")):
                if os.path.exists(kept):
                    shutil.copy(kept, os.path.join(self._keep_in, name))
        shutil.rmtree(self.folder, ignore_errors=True)
