"""Start-up as the player meets it: whole processes in a private X session (Xvfb and openbox),
the game against a plain Qt floor program of the same shape, run in turn (pairs alternated).

For each run, from just before the process is started:
- to the stake prompt mapped: the first top-level frame that openbox maps on the root window;
- to the main window mapped: Return is pressed (XTest) once the prompt holds the focus, which
  takes the prompt's default, and the next frame mapped is the window;
- the peak memory of the process up to then (its high-water mark, read before it is ended).
The figures are medians over the runs, and the ratios are medians of the ratios pair by pair,
so a busy moment of the machine lands on both programs of a pair alike; which program goes
first changes from pair to pair. Each run starts after a quarter of a second without events
on the screen, so the last run's ending does not overlap the next one's start.
"""

import ctypes
import os
import select
import signal
import statistics
import subprocess
import time

_MAP_NOTIFY = 19
_PROPERTY_NOTIFY = 28
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_PROPERTY_CHANGE_MASK = 1 << 22
_XK_RETURN = 0xFF0D


class WatchError(Exception):
    pass


class RootWatch:
    """Watches the root window of a display: frames mapped on it and changes of the active window."""

    def __init__(self, display):
        self._x = ctypes.CDLL("libX11.so.6")
        self._xtest = ctypes.CDLL("libXtst.so.6")
        x = self._x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XKeysymToKeycode.restype = ctypes.c_ubyte
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self._display = x.XOpenDisplay(display.encode())
        if not self._display:
            raise WatchError("cannot open display %s" % display)
        self._root = x.XDefaultRootWindow(self._display)
        self._active = x.XInternAtom(self._display, b"_NET_ACTIVE_WINDOW", 0)
        self._return = x.XKeysymToKeycode(self._display, _XK_RETURN)
        x.XSelectInput(self._display, self._root, _SUBSTRUCTURE_NOTIFY_MASK | _PROPERTY_CHANGE_MASK)
        x.XFlush(self._display)
        self._fd = x.XConnectionNumber(self._display)
        self._event = (ctypes.c_long * 24)()

    def close(self):
        if self._display:
            self._x.XCloseDisplay(self._display)
            self._display = None

    def _events(self, deadline):
        """Yields (kind, time) for each frame mapped ("map") or active window change ("active")."""
        x = self._x
        while True:
            while x.XPending(self._display):
                x.XNextEvent(self._display, self._event)
                now = time.monotonic()
                kind = self._event[0] & 0xFFFFFFFF
                if kind == _MAP_NOTIFY and (self._event[6] & 0xFFFFFFFF) == 0 and self._event[4] == self._root:
                    yield "map", now
                elif kind == _PROPERTY_NOTIFY and self._event[5] == self._active:
                    yield "active", now
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise WatchError("timed out waiting for a window")
            select.select([self._fd], [], [], remaining)

    def drain(self, settle):
        for _ in self._events(time.monotonic() + settle):
            pass

    def wait_for(self, wanted, timeout):
        try:
            for kind, when in self._events(time.monotonic() + timeout):
                if kind == wanted:
                    return when
        except WatchError:
            raise WatchError("timed out after %.0f s waiting for %s" % (timeout, wanted))

    def wait_map_then_focus(self, timeout, focus_timeout=1.0):
        """The time a frame is mapped; returns once the active window has changed after it too
        (openbox focuses a new window right after mapping it), or after `focus_timeout`."""
        mapped = self.wait_for("map", timeout)
        try:
            self.wait_for("active", focus_timeout)
        except WatchError:
            pass
        return mapped

    def press_return(self):
        self._xtest.XTestFakeKeyEvent(self._display, self._return, 1, 0)
        self._xtest.XTestFakeKeyEvent(self._display, self._return, 0, 0)
        self._x.XFlush(self._display)


def _drain_quietly(watch, settle=0.25):
    try:
        watch.drain(settle)
    except WatchError:
        pass


def one_run(watch, argv, env, timeout=20.0):
    """Runs one program to its main window; returns (seconds to prompt, seconds to window, peak KiB)."""
    _drain_quietly(watch)
    started = time.monotonic()
    process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        prompt = watch.wait_map_then_focus(timeout)
        watch.press_return()
        window = watch.wait_for("map", timeout)
        peak = _peak_kib(process.pid)
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
        process.wait()
    return prompt - started, window - started, peak


def _peak_kib(pid):
    """The process's peak resident memory so far, in KiB. Read from the process itself: the
    accounting at exit would also count the moments before exec, when the child was still a
    copy of this Python process."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise WatchError("no peak memory for process %d" % pid)


def measure(session_env, display, game, floor, pairs, reverse=False, warmup=2, log=print):
    """Runs the game and the floor in `pairs` pairs after `warmup` uncounted ones, the first of a
    pair changing each time (starting with the floor with reverse). Returns a dict of figures:
    medians of each and medians of the ratios."""
    env = dict(session_env)
    env["QT_QPA_PLATFORM"] = "xcb"
    watch = RootWatch(display)
    runs = {"game": [], "floor": []}
    try:
        # Which program goes first changes from pair to pair (game-floor, floor-game, ...), so
        # that whatever favours the first or the second run of a pair falls on both alike.
        first = [("game", game), ("floor", floor)]
        if reverse:
            first.reverse()
        for number in range(warmup + pairs):
            order = first if number % 2 == 0 else first[::-1]
            for name, argv in order:
                figures = one_run(watch, argv, env)
                if number >= warmup:
                    runs[name].append(figures)
    finally:
        watch.close()

    def median(name, index):
        return statistics.median(run[index] for run in runs[name])

    def ratio(index):
        return statistics.median(g[index] / f[index] for g, f in zip(runs["game"], runs["floor"]))

    result = {"pairs": pairs, "order": "floor first in the first pair" if reverse else "game first in the first pair"}
    for index, figure in enumerate(("to_prompt", "to_window", "peak_kib")):
        result[figure] = (median("game", index), median("floor", index), ratio(index))
    log("start-up, %d pairs, %s: game %s" % (pairs, result["order"],
                                             ", ".join("%s %.4g" % (k, result[k][0]) for k in ("to_prompt", "to_window", "peak_kib"))))
    return result
