"""The Windows build under Wine: a private X session (Xvfb and openbox) and a fresh Wine prefix in
the build tree, with no fonts but the game's own (Wine's fonts and the machine's are kept out); in
it the build's tests (ctest), one game played as a player would and compared with the Linux window,
and a silent install of the installer whose installed program starts and ends with status 0.
Everything it starts ends with it: the Wine server, openbox and Xvfb.

Usage: wine_leg.py --build DIR --installer EXE [--linux-program PATH] [--shots DIR] [--skip-ctest]
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

from game import MAIN_CAPTION, THROW_BUTTON, CaseFailure, Game, check, settle  # noqa: E402
from test_screen import MEMO_BOXES, NAVY, PAY_ROWS, _ink_rows  # noqa: E402
from xsession import XSession, wait_until  # noqa: E402

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
DISPLAYS = range(230, 260)
CLIENT = (305, 345)


def timed(what):
    class Timer:
        def __enter__(self):
            self.start = time.monotonic()
            print("== wine: %s" % what, flush=True)

        def __exit__(self, *exc):
            print("== wine: %s: %.0f s" % (what, time.monotonic() - self.start), flush=True)

    return Timer()


class WinePrefix:
    """A fresh prefix under `folder`, for the session's display; its server stays up (starting
    one for each program costs seconds) until close()."""

    def __init__(self, folder, session_env):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        fonts = os.path.join(folder, "fonts.conf")
        with open(fonts, "w") as conf:
            # No font folders: Wine sees the fonts the program brings and no others.
            conf.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
                       "<fontconfig><cachedir>%s</cachedir></fontconfig>\n" % os.path.join(folder, "fc-cache"))
        self.env = dict(session_env)
        self.env.update({
            "WINEPREFIX": os.path.join(folder, "prefix"),
            "WINEDEBUG": "-all",
            # No Mono or Gecko installers at the first start.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "FONTCONFIG_FILE": fonts,
            "XDG_CACHE_HOME": os.path.join(folder, "cache"),
            "QT_QPA_PLATFORM": "windows",
        })
        self.log = open(os.path.join(folder, "wine.log"), "ab")
        os.makedirs(self.env["WINEPREFIX"])
        subprocess.run([WINESERVER, "-p"], env=self.env, check=True)
        subprocess.run([WINE, "wineboot", "--init"], env=self.env, check=True, stdout=self.log, stderr=self.log,
                       timeout=180)

    def run(self, argv, timeout, **kwargs):
        return subprocess.run([WINE] + argv, env=self.env, stdout=self.log, stderr=self.log, timeout=timeout,
                              **kwargs)

    def windows_path(self, unix_path):
        out = subprocess.run([WINE, "winepath", "-w", unix_path], env=self.env, capture_output=True, text=True,
                             timeout=60).stdout.strip()
        return out

    def close(self):
        """Ends the server and every Wine process of the prefix; returns the pids of any left."""
        subprocess.run([WINESERVER, "-k"], env=self.env, stdout=self.log, stderr=self.log, timeout=60)
        subprocess.run([WINESERVER, "-w"], env=self.env, stdout=self.log, stderr=self.log, timeout=60)
        self.log.close()
        wanted = ("WINEPREFIX=%s" % self.env["WINEPREFIX"]).encode()
        left = []
        for entry in os.listdir("/proc"):
            try:
                with open("/proc/%s/environ" % entry, "rb") as environ:
                    if wanted in environ.read().split(b"\0"):
                        left.append(int(entry))
            except (OSError, ValueError):
                continue
        return left


def wrapper(folder, exe):
    """A program that is the game under Wine in the same process (Game starts one program)."""
    path = os.path.join(folder, "run-%s.sh" % os.path.basename(exe).replace(".", "-"))
    with open(path, "w") as script:
        script.write('#!/bin/sh\ncd "%s" && exec %s "%s"\n' % (os.path.dirname(exe), WINE, exe))
    os.chmod(path, 0o755)
    return path


def pay_rows(image):
    rows = {}
    for memo, (left, top, width, height) in MEMO_BOXES.items():
        bands = _ink_rows(image, (left, top, width, height), NAVY, gap=5)
        check(len(bands) == PAY_ROWS and [b for b in bands if b[1] < height] == bands[:-1] and bands[-1][1] == height,
              "%s: expected seven whole rows and the eighth cut at the lower edge, rows %r" % (memo, bands))
        rows[memo] = bands
    return rows


def play(session, program, env, steps, log, shot):
    """Prompt (the default stake), three throws, the picture, Alt+F4; returns the client area's
    size and the pay rows."""
    game = Game(session, program, log, steps, env=env, wait_scale=4.0)
    try:
        window = game.open_game()
        for _ in range(3):
            game.click(window, THROW_BUTTON, "the throw button")
            settle(0.3)
        settle(0.5)
        x, y, width, height = game.client_geometry(window)
        image = game.client_image(window)
        rows = pay_rows(image) if (width, height) == CLIENT else None
        if shot:
            # The window with its frame and some of the screen round it.
            box = (max(0, x - 40), max(0, y - 60), min(image.width, x + width + 40) - max(0, x - 40),
                   min(image.height, y + height + 40) - max(0, y - 60))
            image.offset = (0, 0)
            with open(shot, "wb") as out:
                out.write(image.png(box))
        game.key("alt+F4")
        game.expect_clean_exit()
        return (width, height), rows
    finally:
        game.stop()


DPI_KEYS = [r"HKCU\Control Panel\Desktop", r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts"]


def set_dpi(prefix, dpi):
    for key in DPI_KEYS:
        result = prefix.run(["reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"],
                            timeout=60)
        check(result.returncode == 0, "could not set LogPixels under %s" % key)


def on_screen_at_120_dpi(session, prefix, program_exe, steps, log):
    """At 120 dpi the window takes 1.25 device pixels a pixel (381 x 431): placed at its designed
    corner it would run off a 768-pixel screen, so it is moved inside, frame and all."""
    set_dpi(prefix, 120)
    game = Game(session, wrapper(os.path.dirname(log), program_exe), log, steps, env=prefix.env, wait_scale=4.0)
    try:
        window = game.open_game()
        settle(0.5)
        width, height = game.client_geometry(window)[2:]
        check((width, height) == (381, 431), "the client area at 120 dpi is %dx%d, expected 381x431" % (width, height))
        # The frame as Windows reckons with it (openbox draws one of its own around Wine's windows).
        out = subprocess.run([WINE, os.path.join(os.path.dirname(program_exe), "window_rect.exe"), MAIN_CAPTION],
                             env=prefix.env, capture_output=True, text=True, timeout=60).stdout.split()
        check(len(out) == 10, "window_rect gave %r" % out)
        frame, work = [int(v) for v in out[1:5]], [int(v) for v in out[6:10]]
        check(frame[0] >= work[0] and frame[1] >= work[1] and frame[2] <= work[2] and frame[3] <= work[3],
              "the window's frame %r is not inside the work area %r" % (frame, work))
        steps.append("frame %r inside the work area %r" % (frame, work))
        game.key("alt+F4")
        game.expect_clean_exit()
    finally:
        game.stop()
        set_dpi(prefix, 96)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--installer", required=True)
    parser.add_argument("--linux-program")
    parser.add_argument("--shots")
    parser.add_argument("--skip-ctest", action="store_true")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    linux_program = os.path.abspath(args.linux_program) if args.linux_program else None
    folder = os.path.join(build, "wine")
    failures = []

    session = XSession(DISPLAYS, build)
    prefix = None
    try:
        with timed("a fresh prefix"):
            prefix = WinePrefix(folder, session.env)

        if not args.skip_ctest:
            with timed("the core and GUI tests (ctest)"):
                ctest = subprocess.run(["ctest", "--test-dir", build, "--timeout", "300", "--output-on-failure"],
                                       env=prefix.env)
                if ctest.returncode != 0:
                    failures.append("ctest under Wine failed")
                    for name in sorted(os.listdir(os.path.join(build, "tests", "gui"))):
                        if name.endswith(".txt"):
                            print("-- %s" % name)
                            with open(os.path.join(build, "tests", "gui", name), errors="replace") as out:
                                sys.stdout.writelines(line for line in out if not line.startswith("PASS"))

        shots = args.shots or folder
        os.makedirs(shots, exist_ok=True)
        with timed("one game under Wine, compared with the Linux window"):
            steps = []
            log = os.path.join(folder, "game.log")
            try:
                size, rows = play(session, wrapper(folder, os.path.join(build, "tolmi.exe")), prefix.env, steps, log,
                                  os.path.join(shots, "wine.png"))
                check(size == CLIENT, "the client area under Wine is %dx%d, expected %dx%d" % (size + CLIENT))
                if linux_program:
                    # Its caches and runtime folder in the build tree too.
                    runtime = os.path.join(folder, "linux-runtime")
                    os.makedirs(runtime, mode=0o700, exist_ok=True)
                    linux_env = {"QT_QPA_PLATFORM": "xcb", "XDG_CACHE_HOME": os.path.join(folder, "linux-cache"),
                                 "XDG_RUNTIME_DIR": runtime}
                    linux_size, linux_rows = play(session, linux_program, linux_env, steps, log,
                                                  os.path.join(shots, "linux.png"))
                    check(linux_size == size, "client areas differ: Wine %r, Linux %r" % (size, linux_size))
                    for memo in MEMO_BOXES:
                        apart = max(abs(a[0] - b[0]) + abs(a[1] - b[1]) for a, b in zip(rows[memo], linux_rows[memo]))
                        check(apart <= 4, "%s's rows differ: Wine %r, Linux %r" % (memo, rows[memo], linux_rows[memo]))
                print("   the game: %s" % "; ".join(steps))
            except CaseFailure as failure:
                failures.append("the game under Wine: %s (steps: %s)" % (failure, "; ".join(steps)))
                session.save_snapshots(os.path.join(folder, "failure-shots"))

        with timed("the window at 120 dpi"):
            steps = []
            try:
                on_screen_at_120_dpi(session, prefix, os.path.join(build, "tolmi.exe"), steps,
                                     os.path.join(folder, "game.log"))
                print("   at 120 dpi: %s" % "; ".join(steps))
            except CaseFailure as failure:
                failures.append("at 120 dpi: %s (steps: %s)" % (failure, "; ".join(steps)))

        with timed("silent install, and the installed program"):
            steps = []
            try:
                result = prefix.run([os.path.abspath(args.installer), "/S"], timeout=120)
                check(result.returncode == 0, "the installer ended with status %d" % result.returncode)
                installed = subprocess.run([WINE, "cmd", "/c", "echo %LOCALAPPDATA%"], env=prefix.env,
                                           capture_output=True, text=True, timeout=60).stdout.strip()
                unix = subprocess.run([WINE, "winepath", "-u", installed + "\\Programs\\Tolmi\\tolmi.exe"],
                                      env=prefix.env, capture_output=True, text=True, timeout=60).stdout.strip()
                check(os.path.isfile(unix), "the installer put no tolmi.exe at %s" % unix)
                size, _ = play(session, wrapper(folder, unix), prefix.env, steps, log, None)
                check(size == CLIENT, "the installed program's client area is %dx%d" % size)
                print("   installed at %s; %s" % (unix, "; ".join(steps)))
            except (CaseFailure, subprocess.TimeoutExpired) as failure:
                failures.append("the installed program: %s (steps: %s)" % (failure, "; ".join(steps)))
    finally:
        if prefix is not None:
            left = prefix.close()
            if left:
                failures.append("Wine processes left running: %r" % left)
        session.close()
    for failure in failures:
        print("FAILED: %s" % failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
