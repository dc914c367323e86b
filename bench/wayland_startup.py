"""Start-up on Wayland as the player meets it: whole processes on weston's headless backend with
the project's input module (tests/e2e/wlsession.py), the game against tolmi_startup_floor, run
in turn (pairs alternated, as startup_bench.py does under X).

Each run is timed from just before the process is started to the first frame of its first
top-level window, the stake prompt: the moment the compositor received that window's first
content (the input module notes it, on weston's clock, which is time.monotonic()'s), not the
compositor's next repaint, which would add the same wait of up to a frame to both. The floor runs
with QT_WAYLAND_DISABLE_WINDOWDECORATION=1, as the game does for itself (it draws its own frame),
so that neither pays for Qt's frame plugin. The program is ended once its frame has come.
"""

import signal
import statistics
import subprocess
import time


class WaylandStartError(Exception):
    pass


def _first_frame(session, pid, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        shown = session.first_frame(pid)
        if shown is not None:
            return shown
        time.sleep(0.001)
    raise WaylandStartError("process %d showed no window within %.0f s" % (pid, timeout))


def _settle(session, pids_before, timeout=5.0):
    """Waits until the compositor lists only the windows it had before a run (the last run's
    window gone), then a little longer, so that one run's end does not overlap the next start."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if {window["pid"] for window in session.windows()} <= pids_before:
            break
        time.sleep(0.005)
    time.sleep(0.1)


def one_run(session, argv, env, timeout=20.0):
    """Seconds from the start of `argv` to its first window's first frame."""
    before = {window["pid"] for window in session.windows()}
    started = time.monotonic()
    process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        shown = _first_frame(session, process.pid, timeout)
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
        process.wait()
        _settle(session, before)
    return shown - started


def measure(session, game, floor, pairs, warmup=2, log=print):
    """The game and the floor in `pairs` pairs after `warmup` uncounted ones, the first of a pair
    changing each time. Returns (game median, floor median, median of the ratios pair by pair)."""
    env = dict(session.env, QT_QPA_PLATFORM="wayland", QT_WAYLAND_DISABLE_WINDOWDECORATION="1")
    runs = {"game": [], "floor": []}
    first = [("game", game), ("floor", floor)]
    for number in range(warmup + pairs):
        order = first if number % 2 == 0 else first[::-1]
        for name, argv in order:
            seconds = one_run(session, argv, env)
            if number >= warmup:
                runs[name].append(seconds)
    game_median = statistics.median(runs["game"])
    floor_median = statistics.median(runs["floor"])
    ratio = statistics.median(g / f for g, f in zip(runs["game"], runs["floor"]))
    log("start-up on Wayland, %d pairs: game %.4g s, floor %.4g s, ratio %.4g" % (pairs, game_median, floor_median,
                                                                                   ratio))
    return game_median, floor_median, ratio
