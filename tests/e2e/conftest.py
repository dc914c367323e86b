"""The desktop tests' fixtures: one private session for each test file, one Context for each case.

A test file says what session it needs in SESSION (default "x"):
  "none"             no session: the game run without any display;
  "x"                Xvfb and openbox (SCREEN, if the file sets it, is the screen's size);
  "x+accessibility"  the same with the accessibility bus, games asking for it;
  "x+screen reader"  the same with the bus saying that a screen reader runs;
  "wayland"          weston on its headless backend with the project's input module;
  "x+mutter"         Xvfb with GNOME's mutter as the X window manager (`mutter --x11`);
  "wayland+mutter"   mutter as a Wayland compositor nested in the session's Xvfb;
  "wayland+sway"     sway nested in the session's Xvfb (its x11 backend);
  "wayland+kwin"     KDE's kwin_wayland nested in the session's Xvfb (`--x11-display`).
The Wayland kinds have the accessibility bus.
Every X session has a D-Bus session bus of its own, as a desktop does; SESSION_BUS = False leaves
it out (the accessibility kinds and the Wayland ones keep theirs).
TIME_LIMIT (seconds, default 100) bounds the whole file; CMake reads it for ctest's timeout.
SHARDS = N (default 1) has CMake split a long file's cases into N ctest entries that run at once,
each with a session of its own: the k-th of them runs every N-th case from the k-th on (--shard k/N).

A file whose tools are missing skips every case, and the run then exits 77 (ctest's skip); under
CI a missing tool fails instead. On a failure the screens of every step of that case are written
as PNG files, with the game's output and its steps, to the artefact folder.
"""

import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

import pytest

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import accessibility  # noqa: E402
from game import Game, faketime_library  # noqa: E402
from xsession import BUS_LAUNCHER, REGISTRY, CaseFailure, XSession  # noqa: E402
import xwindows  # noqa: E402

SKIP = 77
X_KINDS_WITH_OPENBOX = ("x", "x+accessibility", "x+screen reader")
X_TOOLS = ["Xvfb", "openbox", "xdotool", "xclip", "xmessage"]
SESSION_LOGS = ["xvfb.log", "openbox.log", "mutter.log", "compositor.log", "buses.log", "weston.log", "weston.out",
                "orca.log", "orca-debug.out", "speech-dispatcher.log"]


class OutOfTime(Exception):
    pass


def pytest_addoption(parser):
    group = parser.getgroup("tolmi", "the desktop tests")
    group.addoption("--program", help="the built game")
    group.addoption("--odds", help="the built tolmi-odds, for the cases that replay a game")
    group.addoption("--wayland-module", default="", help="the built weston input module")
    group.addoption("--two-losses", default="", help="the built fixture of two threads losing the display")
    group.addoption("--display", type=int, default=120, help="X display number to try first")
    group.addoption("--artefacts", help="folder for the screenshots and logs of failed cases")
    group.addoption("--wait-scale", type=float, default=1.0, help="factor on every wait (slow builds)")
    group.addoption("--time-limit", type=int, default=0, help="seconds for the whole file (0: TIME_LIMIT)")
    group.addoption("--shard", default="1/1", help="K/N: only every N-th case from the K-th on (SHARDS)")


def _shard(config):
    """(k, n) of --shard k/n, 1 <= k <= n."""
    text = config.getoption("shard")
    k, _, n = text.partition("/")
    if not (k.isdigit() and n.isdigit() and 1 <= int(k) <= int(n)):
        raise pytest.UsageError("--shard must be K/N with 1 <= K <= N, not %r" % text)
    return int(k), int(n)


def pytest_collection_modifyitems(config, items):
    k, n = _shard(config)
    if n == 1:
        return
    kept = [item for index, item in enumerate(items) if index % n == k - 1]
    left = [item for index, item in enumerate(items) if index % n != k - 1]
    if left:
        config.hook.pytest_deselected(items=left)
        items[:] = kept


def _option(config, name):
    value = config.getoption(name)
    if value is None:
        raise pytest.UsageError("--%s is needed" % name.replace("_", "-"))
    return value


def pytest_sessionstart(session):
    artefacts = session.config.getoption("artefacts")
    if artefacts:
        os.makedirs(artefacts, exist_ok=True)
        for old in glob.glob(os.path.join(artefacts, "*")):
            shutil.rmtree(old, ignore_errors=True) if os.path.isdir(old) else os.remove(old)
    limit = session.config.getoption("time_limit")
    if limit:
        def out_of_time(_signal, _frame):
            raise OutOfTime("the file ran out of its %d s" % limit)

        signal.signal(signal.SIGALRM, out_of_time)
        signal.alarm(limit)


def pytest_sessionfinish(session, exitstatus):
    # Every case skipped: a tool is missing, and ctest is to say so.
    stats = session.config.pluginmanager.get_plugin("terminalreporter").stats
    if exitstatus == 0 and stats.get("skipped") and not stats.get("passed"):
        session.exitstatus = SKIP


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, "report_" + report.when, report)


def missing_tools(kind, wayland_module=""):
    """What this machine lacks for a session of `kind`."""
    missing = []
    if kind.startswith("x") or kind.startswith("wayland+"):
        # A nested desktop needs the X tools but not openbox; mutter's X session neither.
        tools = [tool for tool in X_TOOLS + ["dbus-daemon"] if tool != "openbox" or kind in X_KINDS_WITH_OPENBOX]
        missing += [tool for tool in tools if shutil.which(tool) is None]
        if not xwindows.available():
            missing.append("the X bindings (python3-xlib)")
        if faketime_library() is None:
            missing.append("libfaketime (package faketime)")
    if kind in ("x+accessibility", "x+screen reader") or kind.startswith("wayland"):
        missing += [tool for tool in ("dbus-daemon", BUS_LAUNCHER, REGISTRY) if shutil.which(tool) is None]
        if not accessibility.available():
            missing.append("the accessibility bindings (python3-gi, gir1.2-atspi-2.0)")
    if kind == "x+mutter" or kind == "wayland+mutter":
        missing += [tool for tool in ("mutter",) if shutil.which(tool) is None]
    if kind == "wayland+sway":
        missing += [tool for tool in ("sway", "swaymsg", "setpriv") if shutil.which(tool) is None]
    if kind == "wayland+kwin":
        missing += [tool for tool in ("kwin_wayland",) if shutil.which(tool) is None]
        # Without a decoration theme kwin draws no frame at all.
        if not glob.glob("/usr/lib/*/qt*/plugins/org.kde.kdecoration*/*breeze*"):
            missing.append("kwin's Breeze frame (kwin-style-breeze)")
    if kind.startswith("wayland"):
        # Qt 6.4 and 6.8 name the plugin libqwayland-generic.so; Qt 6.11 (Debian unstable), which
        # holds the EGL one in it too, libqwayland.so.
        if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland*.so"):
            missing.append("Qt's Wayland plugin (qt6-wayland)")
    if kind == "wayland":
        if shutil.which("weston") is None:
            missing.append("weston")
        if not wayland_module or not os.path.exists(wayland_module):
            missing.append("the weston input module (libweston-NN-dev at configure time)")
    return missing


def gone_from_release(kind):
    """Why this release's desktop no longer offers the session kind, or None. Such a session is
    skipped with that reason, under CI too: nothing is missing that an install could bring.
    mutter 51 (Debian unstable) has dropped both of the modes the tests drive: the X window
    manager (`--x11`, GNOME's X11 session) and the Wayland compositor nested in an X display
    (`--nested`); its compositor now runs only on the machine's own screens or headless."""
    mode = {"x+mutter": ("--x11", "no X11 mode"), "wayland+mutter": ("--nested", "no nested mode")}.get(kind)
    if mode is None or shutil.which("mutter") is None:
        return None
    try:
        shown = subprocess.run(["mutter", "--help"], capture_output=True, text=True, timeout=20).stdout
        version = subprocess.run(["mutter", "--version"], capture_output=True, text=True, timeout=20).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None  # the session's own start then says what is wrong
    if re.search(r"^\s*%s\b" % re.escape(mode[0]), shown, re.MULTILINE):
        return None
    number = re.search(r"\d+(\.\d+)*", version)
    return "mutter %s has %s (%s is gone from its options)" % (number.group() if number else "here", mode[1], mode[0])


def skip_or_fail(reason):
    """The one skip rule: off CI a missing piece skips, under CI it fails."""
    if os.environ.get("CI"):
        pytest.fail("CI must run the desktop tests: %s (install scripts/packages-test.txt)" % reason, pytrace=False)
    pytest.skip("%s: install scripts/packages-test.txt to run the desktop tests" % reason)


def slug(name):
    return "".join(c if c.isalnum() else "_" for c in name).strip("_")[:80]


def display_order(preferred, count=140):
    """Display numbers from `preferred` on, wrapping round, so that parallel files rarely meet."""
    first = 120
    numbers = list(range(first, first + count))
    start = numbers.index(preferred) if preferred in numbers else 0
    return numbers[start:] + numbers[:start]


@pytest.fixture(scope="module")
def workdir():
    folder = tempfile.mkdtemp(prefix="tolmi-e2e-")
    runtime = None
    if not os.environ.get("XDG_RUNTIME_DIR"):
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime
    yield folder
    if runtime:
        del os.environ["XDG_RUNTIME_DIR"]
    shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture(scope="module")
def session(request, workdir):
    """The test file's private desktop: None, an XSession or a WestonSession (see SESSION)."""
    config = request.config
    kind = getattr(request.module, "SESSION", "x")
    module_path = os.path.abspath(config.getoption("wayland_module")) if config.getoption("wayland_module") else ""
    gone = gone_from_release(kind)
    if gone:
        pytest.skip(gone)
    missing = missing_tools(kind, module_path)
    if missing:
        skip_or_fail("missing " + ", ".join(missing))
    if kind == "none":
        yield None
        return
    scale = config.getoption("wait_scale")
    try:
        if kind == "wayland":
            from wlsession import WestonSession
            desktop = WestonSession(module_path, workdir, timeout=20.0 * scale)
        elif kind.startswith("wayland+"):
            from nested import NestedSession
            desktop = NestedSession(kind.split("+")[1], display_order(config.getoption("display")), workdir,
                                    timeout=20.0 * scale)
        else:
            desktop = XSession(display_order(config.getoption("display")), workdir,
                               accessibility=kind == "x+accessibility", screen_reader=kind == "x+screen reader",
                               screen=getattr(request.module, "SCREEN", None),
                               session_bus=getattr(request.module, "SESSION_BUS", True),
                               window_manager="mutter" if kind == "x+mutter" else "openbox")
    except CaseFailure as error:
        artefacts = config.getoption("artefacts")
        if artefacts:
            for log in SESSION_LOGS:
                if os.path.exists(os.path.join(workdir, log)):
                    shutil.copy(os.path.join(workdir, log), artefacts)
        if kind == "wayland" and os.environ.get("CI"):
            # A CI container may deny what weston needs; there the run says why and skips.
            pytest.skip("weston cannot run here: %s" % error)
        pytest.fail("the %s session did not start: %s (logs in %s)" % (kind, error, artefacts), pytrace=False)
    try:
        yield desktop
    finally:
        desktop.close()


class Context:
    """What a case gets: the program, the odds tool, a work folder, the session, and launch()."""

    def __init__(self, config, workdir, session, log_path):
        self.program = os.path.abspath(_option(config, "program"))
        odds = config.getoption("odds")
        self.odds = os.path.abspath(odds) if odds else None
        self.workdir = workdir
        self.session = session
        self.wait_scale = config.getoption("wait_scale")
        self.steps = []
        self.log_path = log_path
        self._games = []

    def launch(self, program=None, frozen_clock=None, accessible=False, env=None):
        game = Game(self.session, program or self.program, self.log_path, self.steps, frozen_clock=frozen_clock,
                    accessible=accessible, wait_scale=self.wait_scale, env=env)
        self._games.append(game)
        return game

    def adopt(self, game):
        """Has the Context end a game that a case started another way (the Wayland game)."""
        self._games.append(game)
        return game

    def stop_games(self):
        for game in self._games:
            game.stop()
        self._games = []


@pytest.fixture
def ctx(request, workdir, session):
    name = slug(request.node.name)
    context = Context(request.config, workdir, session, os.path.join(workdir, name + ".log"))
    try:
        yield context
    finally:
        context.stop_games()
    report = getattr(request.node, "report_call", None)
    snapshots = session if hasattr(session, "save_snapshots") else None
    if report is None or not report.failed:
        if snapshots:
            snapshots.discard_snapshots()
        return
    artefacts = request.config.getoption("artefacts")
    if not artefacts:
        return
    folder = os.path.join(artefacts, name)
    os.makedirs(folder, exist_ok=True)
    shots = snapshots.save_snapshots(folder) if snapshots else 0
    if os.path.exists(context.log_path):
        shutil.copy(context.log_path, os.path.join(folder, "program-output.log"))
    for log in SESSION_LOGS:
        if os.path.exists(os.path.join(workdir, log)):
            shutil.copy(os.path.join(workdir, log), folder)
    with open(os.path.join(folder, "steps.txt"), "w", encoding="utf-8") as steps:
        steps.write("\n".join(context.steps) + "\n")
    print("\n  steps: " + " | ".join(context.steps[-12:]))
    print("  %d screenshots and the program's output in %s" % (shots, folder))
