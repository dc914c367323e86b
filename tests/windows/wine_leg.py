"""The Windows build under Wine, as on a Windows desk: a private X session (Xvfb and openbox) and a
fresh Wine prefix in the build tree whose Fonts folder holds Windows' own faces as every Windows has
them (Wine's copies, from Debian's fonts-wine: "MS Sans Serif" as bitmaps), and no fonts of the
machine's; in it the build's tests (ctest), one game played as a player would and compared with the
Linux window, what Windows has of the window (its outer corner at 96, 120 and 144 dpi, its maximise
box, its icon's colours, its one task-bar entry, bearing the application title), every road that
closes it, and a silent install, play and uninstall that leave nothing of the game behind in the
prefix and write nothing outside it (the run's HOME is a folder of its own, which stays empty).
Everything it starts ends with it: the Wine server, openbox and Xvfb.

Usage: wine_leg.py --build DIR --installer EXE --zip ZIP [--linux-program PATH] [--shots DIR] [--skip-ctest]
"""

import argparse
import os
import shutil
import subprocess
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

from game import EXIT_BUTTON, FAILURE_CAPTION, MAIN_CAPTION, PROMPT_CAPTION, THROW_BUTTON, CaseFailure, Game, check, settle  # noqa: E402
from test_screen import MEMO_BOXES, NAVY, PAY_ROWS, _ink_rows  # noqa: E402
from xsession import XSession, wait_until  # noqa: E402

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
WINE_FONTS = "/usr/share/wine/fonts"  # Debian's fonts-wine
DISPLAYS = range(230, 260)
CLIENT = (305, 345)
CORNER = (369, 286)  # the window's outer corner, frame included, in device pixels
# The standard 16 colours of a 4-bit icon.
ICON_PALETTE = {
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
}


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
            # No font folders: Wine sees the fonts of its Fonts folder and the program's, no others.
            conf.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
                       "<fontconfig><cachedir>%s</cachedir></fontconfig>\n" % os.path.join(folder, "fc-cache"))
        # The run's home: whatever Wine would write outside its prefix lands here, and is looked for.
        self.home = os.path.join(folder, "home")
        os.makedirs(self.home)
        self.env = dict(session_env)
        self.env.update({
            "HOME": self.home,
            "WINEPREFIX": os.path.join(folder, "prefix"),
            "WINEDEBUG": "-all",
            # No Mono or Gecko installers at the first start; and no menu entries, icons or file
            # types of the desktop made from what an installer puts in the Start menu.
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
            "FONTCONFIG_FILE": fonts,
            "XDG_CACHE_HOME": os.path.join(folder, "cache"),
            "QT_QPA_PLATFORM": "windows",
        })
        self.log = open(os.path.join(folder, "wine.log"), "ab")
        os.makedirs(self.env["WINEPREFIX"])
        subprocess.run([WINESERVER, "-p"], env=self.env, check=True)
        subprocess.run([WINE, "wineboot", "--init"], env=self.env, check=True, stdout=self.log, stderr=self.log,
                       timeout=180)
        # Windows' own faces, as every Windows has them.
        windows_fonts = os.path.join(self.env["WINEPREFIX"], "drive_c", "windows", "Fonts")
        check(os.path.isdir(WINE_FONTS), "no %s: install the Debian package fonts-wine" % WINE_FONTS)
        for name in sorted(os.listdir(WINE_FONTS)):
            shutil.copy(os.path.join(WINE_FONTS, name), windows_fonts)

    def written_outside(self):
        """The files that Wine wrote into the run's home (outside the prefix)."""
        return sorted(os.path.relpath(os.path.join(top, name), self.home)
                      for top, _, names in os.walk(self.home) for name in names)

    def run(self, argv, timeout, **kwargs):
        return subprocess.run([WINE] + argv, env=self.env, stdout=self.log, stderr=self.log, timeout=timeout,
                              **kwargs)

    def windows_path(self, unix_path):
        out = subprocess.run([WINE, "winepath", "-w", unix_path], env=self.env, capture_output=True, text=True,
                             timeout=60).stdout.strip()
        return out

    def unix_path(self, windows_path):
        return subprocess.run([WINE, "winepath", "-u", windows_path], env=self.env, capture_output=True, text=True,
                              timeout=60).stdout.strip()

    def expand(self, text):
        """A text with Windows' %VARIABLES% expanded, as cmd has them."""
        return subprocess.run([WINE, "cmd", "/c", "echo " + text], env=self.env, capture_output=True, text=True,
                              timeout=60).stdout.strip()

    def has_key(self, key):
        return self.run(["reg", "query", key], timeout=60).returncode == 0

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


class WineGame(Game):
    """The game under Wine, whose task-bar entry is a window of its own: of no size on Windows, of
    one pixel under X, which X window managers list among the program's windows."""

    def windows(self):
        found = []
        for window, pid, caption in self.session.x.clients():
            geometry = self.session.x.client_geometry(window) if pid == self.pid else None
            if geometry is not None and geometry[2:] != (1, 1):
                found.append((window, caption))
        return found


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


def window_facts(prefix, build, *options, caption=MAIN_CAPTION):
    """What Windows has of a window (tests/windows/window_rect.cpp): {"window": [l, t, r, b],
    "work": [l, t, r, b], "maximise-box": [0 or 1], "task-bar": [titles]}."""
    result = subprocess.run([WINE, os.path.join(build, "window_rect.exe"), caption, *options], env=prefix.env,
                            capture_output=True, text=True, encoding="utf-8", timeout=60)
    check(result.returncode == 0, "window_rect gave status %d: %s" % (result.returncode, result.stderr.strip()))
    facts = {"task-bar": []}
    for line in result.stdout.splitlines():
        name, _, rest = line.partition(" ")
        if name == "window":
            values = [int(v) for v in rest.split() if v.lstrip("-").isdigit()]
            facts["window"], facts["work"] = values[:4], values[4:]
        elif name == "task-bar":
            facts["task-bar"].append(rest)
        else:
            facts[name] = [int(v) for v in rest.split()]
    return facts


def icon_colours(game, window):
    """The colours and the alpha values of the 32 x 32 icon that the window shows (Wine hands the
    icon Windows has to X as _NET_WM_ICON)."""
    text = game._run(["xprop", "-id", str(window), "-f", "_NET_WM_ICON", "32i", "_NET_WM_ICON"]).stdout
    values = [int(v) & 0xFFFFFFFF for v in text.partition("=")[2].replace(",", " ").split()]
    while len(values) >= 2:
        width, height = values[0], values[1]
        pixels = values[2:2 + width * height]
        if (width, height) == (32, 32):
            colours = {((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) for p in pixels if p >> 24}
            return colours, {p >> 24 for p in pixels}
        values = values[2 + width * height:]
    raise CaseFailure("the window shows no 32 x 32 icon (_NET_WM_ICON: %r)" % text[:200])


def play(session, program, env, steps, log, shot, desk=None):
    """Prompt (the default stake), three throws, the picture, Alt+F4; returns the client area's
    size and the pay rows. With `desk` (the prefix and the build), also what Windows has of the
    window: the designed corner, the maximise box, MAINICON and the one task-bar entry."""
    game = WineGame(session, program, log, steps, env=env, wait_scale=4.0)
    try:
        if desk:
            # While the prompt is up, the task bar has the one entry too (looked up by its title:
            # Wine hands a program's arguments over in the locale's code page).
            game.wait_alone(PROMPT_CAPTION)
            on_task_bar = window_facts(*desk, caption=FAILURE_CAPTION)["task-bar"]
            check(on_task_bar == [FAILURE_CAPTION], "with the prompt up the task bar shows %r, expected %r" % (
                on_task_bar, FAILURE_CAPTION))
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
        if desk:
            facts = window_facts(*desk)
            check(facts["window"][:2] == list(CORNER), "the outer corner is at %r, expected %r" % (
                facts["window"][:2], CORNER))
            check(facts["maximise-box"] == [1], "the frame has no maximise box")
            check(facts["task-bar"] == [FAILURE_CAPTION], "the task bar shows %r, expected the application title %r"
                  % (facts["task-bar"], FAILURE_CAPTION))
            colours, alphas = icon_colours(game, window)
            check(colours <= ICON_PALETTE and alphas <= {0, 255},
                  "the icon shown is not MAINICON's 16 colours and 1-bit mask: %d colours (%r not of the palette), "
                  "%d alpha values" % (len(colours), sorted(colours - ICON_PALETTE)[:5], len(alphas)))
            steps.append("corner %r, maximise box, icon of %d colours, task bar %r" % (
                facts["window"][:2], len(colours), facts["task-bar"]))
            # Wine hands the size limits that Windows is told on to the X window manager:
            # maximising there leaves the window as it is.
            session.x.change_state(window, 1, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")
            settle(1.0)
            maximised = game.client_geometry(window)
            check(maximised[2:] == CLIENT and maximised[:2] == (x, y),
                  "maximised by the window manager, the client area is %dx%d at %d,%d" % (
                      maximised[2:] + maximised[:2]))
            steps.append("maximised by the window manager: unchanged")
            session.x.move_resize(window, 425, 435)
            settle(1.0)
            resized = game.client_geometry(window)
            check(resized[2:] == CLIENT, "resized by the window manager, the client area is %dx%d" % resized[2:])
            steps.append("resized by the window manager: unchanged")
        game.key("alt+F4")
        game.expect_clean_exit()
        return (width, height), rows
    finally:
        game.stop()


def close_roads(session, prefix, build, log):
    """Each way of closing the window ends the game with status 0; returns the failures."""
    exe = wrapper(os.path.dirname(log), os.path.join(build, "tolmi.exe"))

    def by_tool(option):
        return lambda game: window_facts(prefix, build, option)

    roads = [
        ("Выход clicked", lambda game: game.click(game.main, EXIT_BUTTON, "Выход")),
        # From the throw button, which has the focus, Shift+Tab goes round to the exit button.
        ("Выход by the keyboard", lambda game: game.key("shift+Tab", "space")),
        ("the close box", lambda game: game.click_close_box(game.main)),
        ("Alt+F4", lambda game: game.key("alt+F4")),
        ("Close in the system menu", by_tool("--close-by-system-menu")),
        ("Close on the task bar", by_tool("--close-task-bar-entry")),
    ]
    failures = []
    for name, close in roads:
        steps = []
        game = WineGame(session, exe, log, steps, env=prefix.env, wait_scale=4.0)
        try:
            game.open_game()
            settle(0.5)
            close(game)
            game.expect_clean_exit()
            print("   closed by %s: status 0" % name, flush=True)
        except CaseFailure as failure:
            failures.append("%s: %s (steps: %s)" % (name, failure, "; ".join(steps)))
        finally:
            game.stop()
    return failures


DPI_KEYS = [r"HKCU\Control Panel\Desktop", r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts"]


def set_dpi(prefix, dpi):
    for key in DPI_KEYS:
        result = prefix.run(["reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"],
                            timeout=60)
        check(result.returncode == 0, "could not set LogPixels under %s" % key)


def at_dpi(session, prefix, build, dpi, steps, log):
    """At 120 dpi the window takes 1.25 device pixels a pixel (381 x 431 of client area), at 144 dpi
    1.5 (458 x 518). Its outer corner stays at the designed place where the frame fits on the
    screen there, and else moves up or left just enough."""
    set_dpi(prefix, dpi)
    game = WineGame(session, wrapper(os.path.dirname(log), os.path.join(build, "tolmi.exe")), log, steps,
                    env=prefix.env, wait_scale=4.0)
    try:
        window = game.open_game()
        settle(0.5)
        width, height = game.client_geometry(window)[2:]
        wanted = tuple(round(side * dpi / 96) for side in CLIENT)
        check((width, height) == wanted, "the client area at %d dpi is %dx%d, expected %dx%d" % (
            (dpi, width, height) + wanted))
        facts = window_facts(prefix, build)
        frame, work = facts["window"], facts["work"]
        corner = [min(CORNER[0], work[2] - (frame[2] - frame[0])), min(CORNER[1], work[3] - (frame[3] - frame[1]))]
        check(frame[:2] == corner and frame[2] <= work[2] and frame[3] <= work[3],
              "at %d dpi the frame stands at %r, expected its corner at %r inside the work area %r" % (
                  dpi, frame, corner, work))
        steps.append("%d dpi: client %dx%d, frame %r in the work area %r" % (dpi, width, height, frame, work))
        game.key("alt+F4")
        game.expect_clean_exit()
    finally:
        game.stop()
        set_dpi(prefix, 96)


UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolmi"
VENDOR_KEY = r"HKCU\Software\The Tolmi developers"


def install_play_uninstall(session, prefix, installer, log, steps):
    """The installer with /S, the installed game played, the uninstaller with /S: afterwards no
    file, folder, Start-menu entry or registry key of the game's is left in the prefix."""
    programs = prefix.unix_path(prefix.expand("%LOCALAPPDATA%") + "\\Programs")
    start_menu = prefix.unix_path(prefix.expand("%APPDATA%") + "\\Microsoft\\Windows\\Start Menu\\Programs\\Tolmi")
    had_programs = os.path.isdir(programs)
    result = prefix.run([os.path.abspath(installer), "/S"], timeout=120)
    check(result.returncode == 0, "the installer ended with status %d" % result.returncode)
    installed = os.path.join(programs, "Tolmi", "tolmi.exe")
    check(os.path.isfile(installed), "the installer put no tolmi.exe at %s" % installed)
    check(os.path.isdir(start_menu), "the installer made no Start-menu folder at %s" % start_menu)
    check(prefix.has_key(UNINSTALL_KEY), "the installer wrote no %s" % UNINSTALL_KEY)
    size, _ = play(session, wrapper(os.path.dirname(log), installed), prefix.env, steps, log, None)
    check(size == CLIENT, "the installed program's client area is %dx%d" % size)
    steps.append("installed at %s" % installed)
    # The uninstaller copies itself into the temporary folder and runs from there: it is done when
    # the game's folder has gone.
    result = prefix.run([os.path.join(programs, "Tolmi", "Uninstall.exe"), "/S"], timeout=120)
    check(result.returncode == 0, "the uninstaller ended with status %d" % result.returncode)
    wait_until("the uninstaller to remove the game's folder", lambda: not os.path.exists(os.path.dirname(installed)),
               timeout=60)
    settle(1.0)
    check(not os.path.exists(start_menu), "the Start-menu folder %s is left" % start_menu)
    check(had_programs or not os.path.exists(programs), "an empty %s is left" % programs)
    for key in (UNINSTALL_KEY, VENDOR_KEY):
        check(not prefix.has_key(key), "the registry key %s is left" % key)
    steps.append("uninstalled: no folder, Start-menu entry or registry key left")


def zip_texts(path):
    """The portable zip's text files read as Windows' editors read them: a byte-order mark and CRLF
    line ends; returns what is amiss."""
    faults = []
    with zipfile.ZipFile(path) as archive:
        for name in archive.namelist():
            if name.endswith(".txt") and "/licences/" not in name:
                text = archive.read(name)
                if not text.startswith(b"\xef\xbb\xbf"):
                    faults.append("%s has no byte-order mark" % name)
                if text.count(b"\n") != text.count(b"\r\n"):
                    faults.append("%s has line ends other than CRLF" % name)
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--installer", required=True)
    parser.add_argument("--zip", required=True)
    parser.add_argument("--linux-program")
    parser.add_argument("--shots")
    parser.add_argument("--skip-ctest", action="store_true")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    linux_program = os.path.abspath(args.linux_program) if args.linux_program else None
    folder = os.path.join(build, "wine")
    failures = zip_texts(args.zip)

    session = XSession(DISPLAYS, build)
    prefix = None
    try:
        with timed("a fresh prefix with Windows' fonts"):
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
        log = os.path.join(folder, "game.log")
        with timed("one game under Wine, compared with the Linux window"):
            steps = []
            try:
                size, rows = play(session, wrapper(folder, os.path.join(build, "tolmi.exe")), prefix.env, steps, log,
                                  os.path.join(shots, "wine.png"), desk=(prefix, build))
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

        with timed("every road that closes the window"):
            failures += ["closing: %s" % failure for failure in close_roads(session, prefix, build, log)]

        for dpi in (120, 144):
            with timed("the window at %d dpi" % dpi):
                steps = []
                try:
                    at_dpi(session, prefix, build, dpi, steps, log)
                    print("   %s" % "; ".join(steps))
                except CaseFailure as failure:
                    failures.append("at %d dpi: %s (steps: %s)" % (dpi, failure, "; ".join(steps)))

        with timed("silent install, the installed program, silent uninstall"):
            steps = []
            try:
                install_play_uninstall(session, prefix, args.installer, log, steps)
                print("   %s" % "; ".join(steps))
            except (CaseFailure, subprocess.TimeoutExpired) as failure:
                failures.append("install and uninstall: %s (steps: %s)" % (failure, "; ".join(steps)))
            written = prefix.written_outside()
            print("   written outside the prefix (into the run's HOME): %s" % (", ".join(written) or "nothing"))
            if written:
                failures.append("Wine wrote outside its prefix: %s" % ", ".join(written))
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
