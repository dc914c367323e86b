"""End-to-end cases for the habits players really have and the signals a desktop sends: pasting
with nothing on the clipboard, keys held down or pressed with modifiers, minimising, long and
mixed-direction texts in the failure box, and the end of a run by a signal."""

import os
import signal
import subprocess
import time

from game import EXIT_BUTTON, MAIN_CAPTION, PROMPT_CAPTION, CaseFailure, check
from xsession import SCREEN, start_child, stop_child


def _finish(game):
    game.click(game.main, EXIT_BUTTON, "the exit button")
    game.expect_clean_exit()

MEMO1 = (225, 60)
MEMO2 = (270, 60)
MEMO1_TEXT = "111\n222\n333\n444\n555\n666\n777\n888"
MEMO2_TEXT = "x 1\nx 2\nx 5\nx 10\nx 15\nx 20\nx 30\nx 40"


def _owned(game, selection):
    """Whether any X client owns the selection (it answers the TARGETS request)."""
    return game._run(["xclip", "-o", "-selection", selection, "-t", "TARGETS"]).returncode == 0


def _read_memo(game, point, name):
    text = game.copy_text("mousemove", "--window", game.main, point[0], point[1], "click", "1",
                          "key", "--delay", "20", "ctrl+a", "ctrl+c")
    game.step("%s holds %r" % (name, text))
    return text


# --- pasting with no clipboard owner -------------------------------------------------------------

def _paste_keys(keys):
    def paste(game, point):
        game.xdotool("mousemove", "--window", game.main, point[0], point[1], "click", "1")
        game.key(*keys)
    return paste


def _paste_middle(game, point):
    game.xdotool("mousemove", "--window", game.main, point[0], point[1], "click", "2")
    game.step("middle click")


PASTE_ROADS = [
    ("Ctrl+V", "clipboard", _paste_keys(["ctrl+v"])),
    ("Shift+Insert", "clipboard", _paste_keys(["shift+Insert"])),
    ("Ctrl+Shift+Insert", "clipboard", _paste_keys(["ctrl+shift+Insert"])),
    ("the middle button", "primary", _paste_middle),
]


def _paste_case(selection, paste):
    def case(ctx):
        game = ctx.launch()
        game.open_game()
        check(not _owned(game, selection), "something owns the %s selection before the pastes" % selection)
        # Both pastes first: reading a memo makes the game own the clipboard and the selection.
        paste(game, MEMO1)
        paste(game, MEMO2)
        # The reads reach the game after the pastes: a game that crashed on one is gone.
        for point, name, text in ((MEMO1, "Memo1", MEMO1_TEXT), (MEMO2, "Memo2", MEMO2_TEXT)):
            check(game.process.poll() is None, "the game ended on a paste (status %s)" % game.process.poll())
            shown = _read_memo(game, point, name)
            check(shown == text, "%s holds %r after the paste, expected %r" % (name, shown, text))
        _finish(game)
    return case


PASTE = [("paste with no owner: " + name, _paste_case(selection, paste)) for name, selection, paste in PASTE_ROADS]


# --- the stake prompt ----------------------------------------------------------------------------

def _roll_and_coins(game):
    return game.read_roll(), game.read_coins()


def case_keypad_enter_with_modifiers(ctx):
    """The keypad's Enter with Shift, Ctrl or Alt leaves the prompt open, as the main Enter does."""
    game = ctx.launch()
    game.wait_alone(PROMPT_CAPTION)
    game.type("250")
    game.key("shift+KP_Enter", "ctrl+KP_Enter", "alt+KP_Enter")
    # A key the prompt does take, after them: the prompt is still up when it arrives.
    game.key("BackSpace")
    check([t for _, t in game.windows()] == [PROMPT_CAPTION], "a modified keypad Enter closed the prompt")
    game.key("KP_Enter")
    game.main = game.wait_alone(MAIN_CAPTION)
    check(game.read_coins() == "5", "the prompt did not hold 25 after the modified keys")
    _finish(game)


def case_held_enter(ctx):
    """Enter held down in the prompt answers it once; its repeats do not throw in the window."""
    game = ctx.launch()
    game.wait_alone(PROMPT_CAPTION)
    game.xdotool("keydown", "Return")
    game.step("Enter held down")
    try:
        game.main = game.wait_alone(MAIN_CAPTION)
        time.sleep(1.5)  # the key stays down while the window is up: its repeats reach the window
    finally:
        game.xdotool("keyup", "Return")
    game.step("Enter let go")
    check(_roll_and_coins(game) == ("777", "20"), "the held Enter threw in the window")
    _finish(game)


def _is_hidden(game, window):
    text = game._run(["xprop", "-id", str(window), "_NET_WM_STATE"]).stdout
    return "_NET_WM_STATE_HIDDEN" in text


def _minimise_and_expect_back(game, window, caption):
    game.xdotool("windowminimize", window)
    game.step("minimise '%s'" % caption)
    game.wait("'%s' to come back from minimised" % caption,
              lambda: not _is_hidden(game, window) and game.active_window() == window)
    game.step("'%s' is back" % caption)


def case_minimised_prompt_comes_back(ctx):
    game = ctx.launch()
    prompt = game.wait_alone(PROMPT_CAPTION)
    game.type("250")
    _minimise_and_expect_back(game, prompt, PROMPT_CAPTION)
    game.key("Return")
    game.main = game.wait_alone(MAIN_CAPTION)
    check(game.read_coins() == "50", "the prompt lost the typed 250")
    _finish(game)


def case_minimised_failure_box_comes_back(ctx):
    game = ctx.launch()
    game.wait_alone(PROMPT_CAPTION)
    game.type("abc")
    game.key("Return")
    box = game.wait_alone("tolmi")
    _minimise_and_expect_back(game, box, "tolmi")
    game.key("Return")
    game.main = game.wait_alone(MAIN_CAPTION)
    check(game.read_coins() == "Edit3", "the failed opening did not leave the coin field's text")
    _finish(game)


def _frame_centre(game, window):
    x, y, width, height = game.client_geometry(window)
    left, right, top, bottom = game.frame_extents(window)
    return ((x - left) + (x + width + right)) / 2, ((y - top) + (y + height + bottom)) / 2


def _set_frame_extents(game, window, extents):
    # What a window manager does when it frames a window, or draws another frame around it.
    result = game._run(["xprop", "-id", str(window), "-f", "_NET_FRAME_EXTENTS", "32c", "-set",
                        "_NET_FRAME_EXTENTS", ",".join(str(n) for n in extents)])
    check(result.returncode == 0, "xprop could not set the frame extents: " + result.stderr.strip())
    game.step("frame extents %s" % (extents,))


def case_prompt_follows_its_frame(ctx):
    """Whenever the frame's extents arrive or change, the prompt is centred with them; once the
    player has moved it, it stays where it was put."""
    game = ctx.launch()
    prompt = game.wait_alone(PROMPT_CAPTION)
    screen_width, screen_height = (int(n) for n in SCREEN.split("x")[:2])

    def centred():
        cx, cy = _frame_centre(game, prompt)
        return abs(cx - screen_width / 2) <= 2 and abs(cy - screen_height / 2) <= 2

    game.wait("the prompt to stand in the middle of the screen", centred)
    left, right, top, bottom = game.frame_extents(prompt)
    _set_frame_extents(game, prompt, (left + 30, right, top + 40, bottom))
    game.wait("the prompt to be centred with its new frame", centred)
    # The player moves it: a later frame change leaves it there.
    game.xdotool("windowmove", prompt, 40, 50)
    game.step("the player moves the prompt")
    game.wait("the prompt to move", lambda: game.client_geometry(prompt)[0] < 200)
    _set_frame_extents(game, prompt, (left, right, top, bottom))
    game.key("BackSpace")  # reaches the prompt after the frame's change did
    game.type("7")
    x, y, _, _ = game.client_geometry(prompt)
    check(x < 200 and y < 200, "the prompt went back to the middle after the player moved it (%d,%d)" % (x, y))
    game.key("Return")
    game.main = game.wait_alone(MAIN_CAPTION)
    check(game.read_coins() == "1", "the prompt did not take the typed 7")
    _finish(game)


STAKE_HABITS = [
    ("prompt: keypad Enter with Shift, Ctrl or Alt does nothing", case_keypad_enter_with_modifiers),
    ("prompt: centred with its frame until the player moves it", case_prompt_follows_its_frame),
    ("prompt: a held Enter answers it and throws nothing", case_held_enter),
    ("prompt: minimised, it comes back", case_minimised_prompt_comes_back),
    ("prompt: a failure box minimised before the window is up comes back", case_minimised_failure_box_comes_back),
]


# --- the failure box ------------------------------------------------------------------------------

def _paste_into_prompt(game, text):
    holder = start_child(["xclip", "-selection", "clipboard", "-i", "-quiet"], game.tool_env,
                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        holder.stdin.write(text.encode("utf-8"))
        holder.stdin.close()
        game.wait("the clipboard to hold the stake", lambda: _owned(game, "clipboard"))
        game.key("ctrl+v")
        game.key("Return")
        return game.wait_alone("tolmi")
    finally:
        stop_child(holder)


def _long_text_case(text):
    def case(ctx):
        game = ctx.launch()
        game.wait_alone(PROMPT_CAPTION)
        box = _paste_into_prompt(game, text)
        x, y, width, height = game.client_geometry(box)
        left, right, top, bottom = game.frame_extents(box)
        screen_width, screen_height = (int(n) for n in SCREEN.split("x")[:2])
        check(x - left >= 0 and y - top >= 0 and x + width + right <= screen_width and y + height + bottom <= screen_height,
              "the failure box (%d,%d %dx%d) is not within the screen" % (x, y, width, height))
        # Its OK button, at the bottom in the middle, takes a click.
        game.click(box, (width // 2, height - 20), "the failure box's OK")
        game.main = game.wait_alone(MAIN_CAPTION)
        _finish(game)
    return case


FAILURE_HABITS = [
    ("failure box: 255 digits fit on the screen", _long_text_case("9" * 255)),
    ("failure box: 255 line breaks fit on the screen", _long_text_case("\n" * 255)),
]


# --- window systems that cannot start -------------------------------------------------------------

def _start_failure_case(platform, cause, needs_absent=None):
    def case(ctx):
        if needs_absent and os.path.exists(needs_absent):
            return  # this machine has the device, so the window system would start
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["QT_QPA_PLATFORM"] = platform
        # A runtime folder that Qt complains about first, as a console session's may be: the line
        # must still name the window system's own cause.
        runtime = os.path.join(ctx.workdir, "runtime-0755")
        os.makedirs(runtime, exist_ok=True)
        os.chmod(runtime, 0o755)
        env["XDG_RUNTIME_DIR"] = runtime
        result = subprocess.run([ctx.program], env=env, cwd=ctx.workdir, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, errors="replace", timeout=30)
        lines = [line for line in result.stderr.splitlines() if line.strip()]
        check(result.returncode == 2, "exit status %d, expected 2 (stderr: %r)" % (result.returncode, lines))
        check(len(lines) == 1, "expected one line on stderr, got %r" % lines)
        check(cause.lower() in lines[0].lower(), "the line does not name the cause (%s): %r" % (cause, lines[0]))
        check(result.stdout == "", "unexpected output: %r" % result.stdout)
        cores = [name for name in os.listdir(ctx.workdir) if name.startswith("core")]
        check(not cores, "core files left: %r" % cores)
    return case


START_FAILURES = [
    ("no frame buffer at the given place", _start_failure_case("linuxfb:fb=/nonexistent/fb0", "framebuffer")),
    ("no frame buffer at all", _start_failure_case("linuxfb", "framebuffer", needs_absent="/dev/fb0")),
    ("no DRM device for eglfs", _start_failure_case("eglfs", "DRM device", needs_absent="/dev/dri")),
]


# --- the end of a run by a signal ----------------------------------------------------------------

def _at_prompt(game):
    game.wait_alone(PROMPT_CAPTION)


def _at_opening_failure(game):
    game.wait_alone(PROMPT_CAPTION)
    game.type("abc")
    game.key("Return")
    game.wait_alone("tolmi")


def _in_the_window(game):
    game.open_game()
    game.throw()
    coins = game.read_coins()
    check(coins.lstrip("-").isdigit(), "the coin field does not show a number after a throw: %r" % coins)


def _at_throw_failure(game):
    _at_opening_failure(game)
    game.key("Return")
    game.main = game.wait_alone(MAIN_CAPTION)
    game.throw()
    game.wait_window("tolmi")


SIGNAL_STATES = [
    ("the stake prompt", _at_prompt),
    ("the failure box of the opening", _at_opening_failure),
    ("the main window", _in_the_window),
    ("a failure box over the main window", _at_throw_failure),
]


def _signal_case(number, reach):
    def case(ctx):
        game = ctx.launch()
        reach(game)
        game.process.send_signal(number)
        game.step("signal %d" % number)
        game.expect_clean_exit()
    return case


SIGNALS = [("%s in %s ends the run with status 0" % (signal.Signals(number).name, state), _signal_case(number, reach))
           for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP) for state, reach in SIGNAL_STATES]


# --- the machine as it was -----------------------------------------------------------------------

# A frozen day that no other case uses: fontconfig finds every cache stale on it and rebuilds.
_CACHE_DAY = "2029-03-03 03:03:03.500"


def case_frozen_clock_keeps_system_font_cache(ctx):
    """A run under a frozen clock writes the font caches it rebuilds into the test run's own
    folder, never into the system's or the user's cache."""
    private = os.path.dirname(os.environ.get("FONTCONFIG_FILE", "")) or ctx.workdir
    ctx.session.env["FC_DEBUG"] = "16"  # fontconfig says where it writes each cache
    try:
        game = ctx.launch(frozen_clock=_CACHE_DAY)
    finally:
        del ctx.session.env["FC_DEBUG"]
    game.wait_alone(PROMPT_CAPTION)
    game.key("Escape")
    game.main = game.wait_alone(MAIN_CAPTION)
    _finish(game)
    with open(ctx.log_path, encoding="utf-8", errors="replace") as log:
        written = [line.split(' file "', 1)[1].rstrip('"\n') for line in log if line.startswith("FcDirCacheWriteDir")]
    outside = [path for path in written if not os.path.realpath(path).startswith(os.path.realpath(private) + os.sep)]
    check(not outside, "the game wrote font caches outside the test run's folder: %s" % outside[:3])


HYGIENE = [("a frozen clock rewrites no system font cache", case_frozen_clock_keeps_system_font_cache)]


# --- the random player under X ---------------------------------------------------------------------

def case_random_player_under_x(ctx):
    """The seeded random player of the window tests, against real X: pastes meet a clipboard and a
    selection that nobody owns, middle clicks paste the selection, keys come from a keyboard."""
    player = os.path.join(os.path.dirname(ctx.program), "tests", "gui", "tst_abuse")
    check(os.access(player, os.X_OK), "the random player %s is not built" % player)
    env = dict(ctx.session.env)
    env["QT_QPA_PLATFORM"] = "xcb"
    for selection in ("clipboard", "primary"):
        result = subprocess.run(["xclip", "-o", "-selection", selection, "-t", "TARGETS"], env=env,
                                capture_output=True, timeout=10)
        check(result.returncode != 0, "something owns the %s selection before the run" % selection)
    with open(ctx.log_path, "ab") as log:
        result = subprocess.run([player, "randomPlayerLosesNothing"], env=env, cwd=ctx.workdir,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                timeout=90 * ctx.wait_scale)
    if result.returncode != 0:
        with open(ctx.log_path, encoding="utf-8", errors="replace") as log:
            lines = [line.rstrip() for line in log if "FAIL" in line or "signal" in line.lower()]
        raise CaseFailure("the random player failed (status %d): %s" % (result.returncode, " | ".join(lines[-4:])))


RANDOM_PLAYER = [("the random player under X with no clipboard owner", case_random_player_under_x)]


GROUPS = {
    "paste": (PASTE, True, False),
    "stake_habits": (STAKE_HABITS + FAILURE_HABITS, True, False),
    "start_failures": (START_FAILURES, False, False),
    "signals": (SIGNALS, True, False),
    "hygiene": (HYGIENE, True, False),
    "random_player": (RANDOM_PLAYER, True, False),
}
