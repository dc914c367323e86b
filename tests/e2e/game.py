"""One run of the game inside an XSession, played the way a player does: real key presses and
mouse clicks through xdotool, window manager requests and window properties through the session's
X connection (xwindows.py), and field texts read back by selecting them and copying them to the
clipboard (xclip reads the clipboard)."""

import glob
import os
import re
import subprocess
import time

from xsession import CaseFailure, check, start_child, stop_child, wait_until
import accessibility

# Places in the main window's client area (its controls are at fixed design positions).
THROW_BUTTON = (104, 92)
EXIT_BUTTON = (253, 324)
ROLL_FIELD = (105, 42)
COIN_FIELD = (104, 172)

PROMPT_CAPTION = "Добро пожаловать!"
MAIN_CAPTION = "Tolmi v1.0"
FAILURE_CAPTION = "tolmi"  # the failure box bears the application's title
NOTHING_WON = "Ты ничего не выйграл!"
OUT_OF_COINS = "У вас нет монет!"
FIRST_MESSAGE = "Кидайте монету"
# The controls' accessible names, as a screen reader finds them.
THROW_NAME = "Кинуть монету"
ROLL_NAME = "Число броска"
COINS_NAME = "Ваши монеты"
EXIT_NAME = "Выход"

# triple: (coins won, message)
PAY_TABLE = {
    111: (1, "Ты выйграл 1 монету!"),
    222: (2, "Ты выйграл 2 монеты!"),
    333: (5, "Ты выйграл 5 монет!"),
    444: (10, "Ты выйграл 10 монет!"),
    555: (15, "Ты выйграл 15 монет!"),
    666: (20, "Ты выйграл 20 монет!"),
    777: (30, "Ты выйграл 30 монет!"),
    888: (40, "Ты выйграл 40 монет!"),
}


def winnings(roll):
    """The coins a roll wins and the message the window then shows."""
    return PAY_TABLE.get(roll, (0, NOTHING_WON))

_CLIPBOARD_MARKER = "e2e-clipboard-marker"
_TOOL_TIMEOUT = 10


def faketime_library():
    found = sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))
    return found[0] if found else None


def _sanitizer_runtime(program):
    """The shared AddressSanitizer runtime the program links, which must stay first in LD_PRELOAD."""
    result = subprocess.run(["ldd", program], capture_output=True, text=True, timeout=_TOOL_TIMEOUT)
    for line in result.stdout.splitlines():
        parts = line.split()
        if parts and parts[0].startswith("libasan.so") and len(parts) >= 3:
            return parts[2]
    return None


def qt_version(program):
    """(major, minor) of the Qt Core library the program loads, or None."""
    listing = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    for line in listing.splitlines():
        if "libQt6Core.so" in line and "=>" in line:
            found = re.search(r"libQt6Core\.so\.(\d+)\.(\d+)", os.path.realpath(line.split("=>")[1].split()[0]))
            if found:
                return int(found.group(1)), int(found.group(2))
    return None

class Game:
    """Starts the program; `frozen_clock` ("2026-01-01 12:34:56.250", UTC) stops its clock there."""

    def __init__(self, session, program, log_path, steps, frozen_clock=None, accessible=False,
                 wait_scale=1.0, env=None):
        self.session = session
        self.program = program
        self.steps = steps
        self.scale = wait_scale
        self.tool_env = session.env  # for the X tools: never the game's preloads or frozen clock
        self.env = dict(session.env)
        self.env["QT_QPA_PLATFORM"] = "xcb"
        if accessible:
            self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.env.update(env or {})
        if frozen_clock is not None:
            self._freeze_clock(frozen_clock)
        self._log = open(log_path, "ab")
        self.step("start %s%s" % (os.path.basename(program),
                                   " with the clock frozen at %s UTC" % frozen_clock if frozen_clock else ""))
        self.process = start_child([program], self.env, cwd=session.workdir, stdin=subprocess.DEVNULL,
                                   stdout=self._log, stderr=self._log)
        self.pid = self.process.pid

    def _freeze_clock(self, when):
        # Without "@" libfaketime stops the clock; the monotonic clock keeps running so that Qt's
        # timers work; the time is read as local time, hence TZ=UTC.
        preload = [faketime_library()]
        runtime = _sanitizer_runtime(self.program)
        if runtime:
            preload.insert(0, runtime)
        self.env.update({"LD_PRELOAD": ":".join(preload), "FAKETIME": when, "TZ": "UTC",
                         "FAKETIME_DONT_FAKE_MONOTONIC": "1", "DONT_FAKE_MONOTONIC": "1"})

    # --- bookkeeping -------------------------------------------------------------------------

    def step(self, what):
        self.steps.append(what)
        self.session.snapshot(what)

    def wait(self, what, probe, timeout=5.0):
        return wait_until(what, probe, timeout * self.scale)

    def stop(self):
        stop_child(self.process)
        self._log.close()

    # --- X tools -----------------------------------------------------------------------------

    def _run(self, argv, timeout=_TOOL_TIMEOUT):
        return subprocess.run(argv, env=self.tool_env, capture_output=True, text=True, encoding="utf-8",
                              errors="replace", timeout=timeout)

    def xdotool(self, *args):
        result = self._run(["xdotool"] + [str(a) for a in args])
        check(result.returncode == 0, "xdotool %s failed: %s" % (" ".join(map(str, args)), result.stderr.strip()))
        return result.stdout

    def windows(self):
        """The program's windows that the window manager shows: [(id, caption)]."""
        return [(window, caption) for window, pid, caption in self.session.x.clients() if pid == self.pid]

    def wait_window(self, caption, timeout=5.0):
        """Waits until the program shows a window captioned `caption`, active; returns its id."""
        window = self.wait("a window '%s'" % caption,
                           lambda: next((w for w, title in self.windows() if title == caption), None), timeout)
        self.wait("'%s' to be active" % caption, lambda: self.active_window() == window)
        self.step("'%s' is up" % caption)
        return window

    def wait_alone(self, caption, timeout=10.0):
        """Waits until the program shows exactly one window, captioned `caption`; returns its id."""
        self.wait("the only window of the program to be '%s'" % caption,
                  lambda: [title for _, title in self.windows()] == [caption] and self.process.poll() is None,
                  timeout)
        window = self.windows()[0][0]
        self.wait("'%s' to be active" % caption, lambda: self.active_window() == window)
        self.step("'%s' is up" % caption)
        return window

    def active_window(self):
        return self.session.x.active_window()

    def client_geometry(self, window):
        """Absolute x, y and the width and height of the window's client area."""
        geometry = self.session.x.client_geometry(window)
        if geometry is None:
            raise CaseFailure("no geometry for window %#x" % window)
        return geometry

    def screen(self):
        """The whole screen as it is now (xwd_png.XwdImage)."""
        return self.session.screen()

    def client_image(self, window):
        """The screen with pixel() read from the top left of the window's client area."""
        image = self.screen()
        image.offset = self.client_geometry(window)[:2]
        return image

    def frame_extents(self, window):
        """left, right, top, bottom of the frame the window manager drew around the window."""
        extents = self.session.x.frame_extents(window)
        check(extents is not None, "no frame extents on window %#x" % window)
        return extents

    # --- what a player does ------------------------------------------------------------------

    def key(self, *keys):
        self.xdotool("key", "--delay", "20", *keys)
        self.step("key " + " ".join(keys))

    def type(self, text):
        self.xdotool("type", "--delay", "20", text)
        self.step("type %r" % text)

    def click(self, window, point, what):
        self.xdotool("mousemove", "--window", window, point[0], point[1], "click", "1")
        self.step("click " + what)

    def click_close_box(self, window):
        # openbox puts the close button at the right end of the title bar.
        x, y, width, _ = self.client_geometry(window)
        _, right, top, _ = self.frame_extents(window)
        self.xdotool("mousemove", x + width + right - top // 2, y - top // 2, "click", "1")
        self.step("click the close box")

    def throw(self):
        self.click(self.main, THROW_BUTTON, "the throw button")

    def copy_text(self, *xdotool_args, timeout=5.0):
        """Sends the xdotool command that makes the game copy a text, and returns that text (a long
        one may take longer than `timeout` seconds to come)."""
        holder = start_child(["xclip", "-selection", "clipboard", "-i", "-quiet"], self.tool_env,
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            holder.stdin.write(_CLIPBOARD_MARKER.encode())
            holder.stdin.close()
            self.wait("the clipboard to hold the marker", lambda: self._clipboard() == _CLIPBOARD_MARKER)
            self.xdotool(*xdotool_args)

            def copied():
                text = self._clipboard(max(_TOOL_TIMEOUT, timeout * self.scale))
                return (text,) if text is not None and text != _CLIPBOARD_MARKER else None

            return self.wait("the game to copy a text", copied, timeout)[0]
        finally:
            stop_child(holder)

    def _clipboard(self, timeout=_TOOL_TIMEOUT):
        result = self._run(["xclip", "-selection", "clipboard", "-o"], timeout)
        return result.stdout if result.returncode == 0 else None

    def read_field(self, point, name):
        """Clicks into a field of the main window, selects all of it and copies it."""
        text = self.copy_text("mousemove", "--window", self.main, point[0], point[1], "click", "1",
                              "key", "--delay", "20", "ctrl+a", "ctrl+c")
        self.step("%s shows %r" % (name, text))
        return text

    def read_roll(self):
        return self.read_field(ROLL_FIELD, "the number display")

    def read_coins(self):
        return self.read_field(COIN_FIELD, "the coin field")

    def accessible_objects(self):
        return accessibility.objects(self.tool_env, self.pid)

    def accessible_at(self, point, role):
        """The accessible object of `role` that covers a point of the main window's client area."""
        x, y, _, _ = self.client_geometry(self.main)
        px, py = x + point[0], y + point[1]
        for found in self.accessible_objects():
            box = found["extents"]
            if found["role"] == role and box and box[0] <= px < box[0] + box[2] and box[1] <= py < box[1] + box[3]:
                return found
        raise CaseFailure("no %s at %d,%d of the window in the accessibility tree" % (role, point[0], point[1]))

    # --- the start and the end ---------------------------------------------------------------

    def answer_prompt(self, *keys):
        """Waits for the stake prompt, answers it with keys, and waits for the main window."""
        prompt = self.wait_alone(PROMPT_CAPTION)
        self.key(*keys)
        self.main = self.wait_alone(MAIN_CAPTION)
        return prompt

    def open_game(self):
        """The default stake of 100, accepted with Enter: 20 coins."""
        self.answer_prompt("Return")
        return self.main

    def wait_exit(self, timeout=5.0):
        try:
            status = self.process.wait(timeout=timeout * self.scale)
        except subprocess.TimeoutExpired:
            raise CaseFailure("the program still runs %.1f s after being closed (windows: %s)"
                              % (timeout * self.scale, self.windows())) from None
        self.steps.append("the program ended with status %d" % status)
        return status

    def expect_clean_exit(self):
        status = self.wait_exit()
        check(status == 0, "exit status %d, expected 0 (see the program's log)" % status)


def settle(seconds=0.3):
    """Gives the window manager and the program a moment to act on a request that has no reply."""
    time.sleep(seconds)
