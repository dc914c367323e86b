"""A desktop without a session bus: the game starts no bus of its own and writes nothing, and it
still joins a screen reader's accessibility bus published another way. A session bus that never
answers is a desktop without one. A thread that cannot start ends the game with one line instead
of a wait for ever."""

import ctypes
import os
import re
import signal
import resource
import shutil
import socket
import subprocess
import tempfile
import threading
import time

import pytest

import accessibility
from conftest import skip_or_fail
from game import MAIN_CAPTION, PROMPT_CAPTION, check, qt_version
from play import cases, finish
from xsession import CaseFailure, start_buses, stop_child, wait_until

SESSION_BUS = False  # the point of the file: a session with no bus

# The calls by which a program starts another or changes the file system.
_TRACED = "execve,open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,link,symlink,truncate"
_WRITING_OPEN = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC")


def _children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as listing:
            return [int(child) for child in listing.read().split()]
    except OSError:
        return []


def _start_buses(env, workdir, screen_reader=False):
    """A session bus and the accessibility bus beside the test's session; returns what stops them
    (the processes started, and those the buses leave to this driver, never the session's)."""
    before = set(_children(os.getpid()))
    env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="runtime-", dir=workdir)
    processes = []

    def stop():
        for process in reversed(processes):
            stop_child(process)
        for pid in set(_children(os.getpid())) - before:
            try:
                os.kill(pid, signal.SIGTERM)
                os.waitpid(pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass

    try:
        with open(os.path.join(workdir, "buses.log"), "ab") as log:
            start_buses(env, processes, log, screen_reader=screen_reader)
    except BaseException:
        stop()
        raise
    return stop


def _no_bus_env(ctx, home):
    env = {name: value for name, value in ctx.session.env.items()
           if name not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")}
    env["HOME"] = home
    return env


def _writes_under(trace, home):
    """The traced calls that write to or under `home`."""
    found = []
    for line in trace.splitlines():
        if home not in line:
            continue
        call = line.split(None, 1)[-1]
        if call.startswith(("open(", "openat(")) and not _WRITING_OPEN.search(call):
            continue
        if call.startswith("execve("):
            continue
        found.append(call)
    return found


def test_no_bus_of_its_own(ctx):
    """A whole game under strace in a session without a bus: no dbus-launch, nothing written under
    HOME (which stays empty)."""
    if shutil.which("strace") is None:
        skip_or_fail("missing strace")
    if _sanitized(ctx.program):
        # The sanitized build under ptrace stalls or ends before its first window now and then,
        # with nothing printed; the no-bus road itself is the same code in both builds, and the
        # sanitized build plays it in the cases below.
        pytest.skip("the sanitized build is not traced")
    home = tempfile.mkdtemp(prefix="home-", dir=ctx.workdir)
    trace_path = os.path.join(ctx.workdir, "no-bus.trace")
    tracer = os.path.join(ctx.workdir, "traced-game")
    with open(tracer, "w") as script:
        script.write('#!/bin/sh\nexec strace -f -qq -o "%s" -e trace=%s "%s"\n' % (trace_path, _TRACED, ctx.program))
    os.chmod(tracer, 0o755)
    env = _no_bus_env(ctx, home)
    # Under ptrace, with many sessions at once, a traced start now and then stalls before its first
    # window (1 start in 12 with 14 sessions at once; none in 28 starts of the same case without
    # strace): a stalled start is ended and tried again, three starts in all.
    for start in range(3):
        open(trace_path, "w").close()
        game = ctx.launch(program=tracer, env=env)
        game.pid = wait_until("the traced game to start", lambda: next(iter(_children(game.process.pid)), None), 10)
        try:
            game.wait_alone(PROMPT_CAPTION, timeout=20)
            break
        except CaseFailure:
            # strace lets its tracee run on when it is ended itself: the game goes first.
            try:
                os.kill(game.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            game.stop()
            if start == 2:
                raise
    game.key("Return")
    game.main = game.wait_alone(MAIN_CAPTION)
    finish(game)
    with open(trace_path, encoding="utf-8", errors="replace") as trace_file:
        trace = trace_file.read()
    launches = [line for line in trace.splitlines() if "execve(" in line and "dbus-launch" in line]
    check(not launches, "the game ran dbus-launch: %s" % launches[:1])
    writes = _writes_under(trace, home)
    check(not writes, "the game wrote under HOME: %s" % writes[:3])
    check(os.listdir(home) == [], "HOME is no longer empty: %s" % os.listdir(home))


def _bus(address):
    from gi.repository import Gio
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def _accessibility_address(session_address):
    from gi.repository import Gio
    bus = _bus(session_address)
    try:
        return bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
                             Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    finally:
        bus.close_sync(None)


def _connected_pids(address):
    """The processes connected to the bus at `address`."""
    from gi.repository import Gio, GLib
    bus = _bus(address)
    try:
        def call(method, arguments=None):
            return bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                                 arguments, None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        pids = set()
        for name in call("ListNames"):
            if name.startswith(":"):
                try:
                    pids.add(call("GetConnectionUnixProcessID", GLib.Variant("(s)", (name,))))
                except GLib.Error:
                    pass  # gone meanwhile
        return pids
    finally:
        bus.close_sync(None)


def _published(how):
    """A screen reader's buses, started beside the session; the game is told of the accessibility
    bus only `how`: on the display's root window, or in AT_SPI_BUS_ADDRESS. The game must join
    that bus. (Qt 6.4's bridge then stays silent all the same: it announces a bus found these ways
    before it listens for the announcement, so only a bus found through the session bus turns it
    on; a later Qt hears it.)"""

    def case(ctx):
        reader_env = dict(ctx.session.env)
        stop_buses = _start_buses(reader_env, ctx.workdir, screen_reader=True)
        try:
            address = _accessibility_address(reader_env["DBUS_SESSION_BUS_ADDRESS"])
            env = _no_bus_env(ctx, tempfile.mkdtemp(prefix="home-", dir=ctx.workdir))
            if how == "display":
                ctx.session.x.set_root_text("AT_SPI_BUS", address)
            else:
                env["AT_SPI_BUS_ADDRESS"] = address
            game = ctx.launch(env=env, accessible=True)
            game.wait_alone(PROMPT_CAPTION)
            try:
                wait_until("the game to join the accessibility bus", lambda: game.pid in _connected_pids(address),
                           5 * ctx.wait_scale, interval=0.2)
            except AssertionError:
                check(False, "the game is not on the screen reader's accessibility bus")
            game.key("Return")
            game.main = game.wait_alone(MAIN_CAPTION)
            finish(game)
        finally:
            ctx.session.x.remove_root_property("AT_SPI_BUS")
            ctx.stop_games()
            stop_buses()

    return case


PUBLISHED = [
    ("on the display", _published("display")),
    ("in AT_SPI_BUS_ADDRESS", _published("environment")),
]


@cases(PUBLISHED)
def test_screen_reader_without_session_bus(ctx, case):
    if not accessibility.available():
        skip_or_fail("missing the accessibility bindings (python3-gi, gir1.2-atspi-2.0)")
    case(ctx)


class _SilentBus:
    """A Unix socket named as the session bus that never says a word: it only listens (the
    connections wait in its queue), or it also accepts them and holds them, as a stuck bus
    daemon's socket does. `answers_first`: it answers the first connection's first line, then
    falls silent, as a daemon that sticks right then would."""

    def __init__(self, workdir, accepts, answers_first=False):
        self._answers_first = answers_first
        self.path = os.path.join(tempfile.mkdtemp(prefix="silent-bus-", dir=workdir), "bus")
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.bind(self.path)
        self._socket.listen(8)
        self._held = []
        self._thread = None
        if accepts:
            self._thread = threading.Thread(target=self._accept, daemon=True)
            self._thread.start()

    def _accept(self):
        while True:
            try:
                connection, _ = self._socket.accept()
            except OSError:
                return  # closed
            if self._answers_first and not self._held:
                connection.recv(256)
                connection.sendall(b"REJECTED EXTERNAL\r\n")
            self._held.append(connection)

    @property
    def accepted(self):
        return len(self._held)

    def close(self):
        self._socket.shutdown(socket.SHUT_RDWR)
        self._socket.close()
        if self._thread:
            self._thread.join(timeout=5)
        for connection in self._held:
            connection.close()


def _at_silent_bus(accepts, then):
    """The game with DBUS_SESSION_BUS_ADDRESS naming a silent bus shows its prompt within 5 s, and
    then plays as it does without a bus."""

    def case(ctx):
        bus = _SilentBus(ctx.workdir, accepts)
        try:
            env = _no_bus_env(ctx, tempfile.mkdtemp(prefix="home-", dir=ctx.workdir))
            env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + bus.path
            started = time.monotonic()
            game = ctx.launch(env=env)
            game.wait_alone(PROMPT_CAPTION, timeout=5)
            check(time.monotonic() - started < 5 * ctx.wait_scale,
                  "the prompt came %.1f s after the start" % (time.monotonic() - started))
            if accepts:
                check(bus.accepted > 0, "the game never knocked at the bus")
            then(game)
        finally:
            ctx.stop_games()
            bus.close()

    return case


def _whole_game(game):
    game.key("Return")
    game.main = game.wait_alone(MAIN_CAPTION)
    game.throw()
    finish(game)


def _sigterm(game):
    game.process.send_signal(signal.SIGTERM)
    game.step("SIGTERM")
    game.expect_clean_exit()


def _answers_the_first_knock_only(ctx):
    """The game's first knock at the bus is answered, then the bus falls silent: the start waits
    for the bus, with no window. SIGTERM still ends it, with status 0, within seconds."""
    bus = _SilentBus(ctx.workdir, accepts=True, answers_first=True)
    try:
        env = _no_bus_env(ctx, tempfile.mkdtemp(prefix="home-", dir=ctx.workdir))
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + bus.path
        game = ctx.launch(env=env)
        wait_until("the game to knock twice", lambda: bus.accepted >= 2, 10 * ctx.wait_scale)
        check(game.process.poll() is None, "the game ended before the signal (status %s)" % game.process.poll())
        _sigterm(game)
    finally:
        ctx.stop_games()
        bus.close()


SILENT_BUSES = [
    ("listens only, a whole game", _at_silent_bus(False, _whole_game)),
    ("accepts, a whole game", _at_silent_bus(True, _whole_game)),
    ("accepts, SIGTERM at the prompt", _at_silent_bus(True, _sigterm)),
    ("answers the first knock only, SIGTERM in the start", _answers_the_first_knock_only),
]


@cases(SILENT_BUSES)
def test_session_bus_that_never_answers(ctx, case):
    case(ctx)


def _sanitized(program):
    result = subprocess.run(["ldd", program], capture_output=True, text=True, timeout=10)
    return "libasan" in result.stdout


# The limit, in KiB, under which the game's start cannot start one of Qt's threads. Each of them
# reserves an 8 MB stack, and the libraries alone take 83-85 MB. Qt 6.4 (Debian 12) starts the X
# connection's reader, then the D-Bus thread; the second fails from 85,000 to 100,000 KiB (the game
# runs at 105,000; below 85,000 the window system cannot load). Qt 6.8 (Debian 13) starts the D-Bus
# thread first, then the reader; the second fails from 92,500 to 97,500 KiB, and at 100,000 both
# fit and the game shows its prompt (99.9 MB). Between those two, and at 90,000 with a bus, Qt 6.8
# runs out of memory at places of its own: std::bad_alloc in the D-Bus thread, an abort in GLib, a
# crash, or a start that waits for good (its failed X connection is torn down while its reader
# sits in poll() on a quiet socket). Qt 6.11 (Debian unstable), without a bus: a thread fails from
# 95,500 to 103,000 KiB, and from 90,000 to 93,000; at 94,000 to 95,000 fontconfig and GLib run
# out of memory first (a crash, an abort, a start that waits); at 105,000 the game runs. 96,500
# falls in the three ranges where a thread fails. Those figures hold for a start in the C.UTF-8
# locale read from its own folder, which the game is given here whatever the session's: where a
# locale archive is installed (a system with ru_RU.UTF-8 made, say), glibc maps the whole archive
# at the start, whichever locale is asked for, and on Debian 12 the game then crashed or waited
# under the limit instead (3 package builds of 3 in ru_RU). Setting LOCPATH keeps glibc away from
# the archive.
_ADDRESS_SPACE_KIB = 96_500
_LOCALE_FOLDER = "/usr/lib/locale"


def _tight_address_space():
    """In the child before it runs the game: `ulimit -v` of the limit above, and an end with the
    driver."""
    limit = _ADDRESS_SPACE_KIB * 1024
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def _honest_ends(program):
    """What the game may say under the limit: a thread that cannot start (status 2) and, on Qt 6.5
    and later, whose start stands closer to the limit, its X connection out of memory, which Qt
    reports as a broken connection (status 1)."""
    ends = {2: "tolmi: cannot start a thread: "}
    if (qt_version(program) or (6, 4)) >= (6, 5):
        ends[1] = "tolmi: lost the display: "
    return ends


def _thread_cannot_start(with_bus):
    """Under the limit one of Qt's threads cannot start, with or without a session bus: without
    one as well, since Qt's accessibility bridge is made by the first question whether
    accessibility is on, asks QtDBus for the session bus before it reads any address, and QtDBus
    starts its thread for that (Qt 6.4 and 6.8 alike, with no setting that keeps the bridge or
    the thread away). The game ends with one line and a non-zero status instead of waiting."""

    def case(ctx):
        if _sanitized(ctx.program):
            pytest.skip("the sanitizer's shadow memory alone is far above the limit")
        env = _no_bus_env(ctx, tempfile.mkdtemp(prefix="home-", dir=ctx.workdir))
        env["QT_QPA_PLATFORM"] = "xcb"
        env.pop("LANGUAGE", None)
        env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
        if os.path.isdir(os.path.join(_LOCALE_FOLDER, "C.utf8")):
            env["LOCPATH"] = _LOCALE_FOLDER
        stop_buses = _start_buses(env, ctx.workdir) if with_bus else (lambda: None)
        try:
            game = subprocess.Popen([ctx.program], env=env, cwd=ctx.workdir, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=_tight_address_space)
            try:
                out, err = game.communicate(timeout=30 * ctx.wait_scale)
            except subprocess.TimeoutExpired:
                stop_child(game)
                check(False, "the game still waits 30 s after its start under the limit")
            lines = [line for line in err.decode(errors="replace").splitlines() if line.strip()]
            ends = _honest_ends(ctx.program)
            check(game.returncode in ends, "exit status %d, expected one of %s (stderr: %r)"
                  % (game.returncode, sorted(ends), lines))
            check(len(lines) == 1 and lines[0].startswith(ends[game.returncode]),
                  "expected one line '%s...', got %r" % (ends[game.returncode], lines))
        finally:
            stop_buses()

    return case


THREADS = [
    ("with a session bus", _thread_cannot_start(True)),
    ("without one", _thread_cannot_start(False)),
]


@cases(THREADS)
def test_thread_that_cannot_start(ctx, case):
    case(ctx)
