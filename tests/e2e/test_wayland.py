"""Plays the built game natively on Wayland: weston's headless backend, the game on Qt's Wayland
plugin, real key presses and clicks through weston's seat, texts read through the accessibility
bus. Under CI, weston failing to start skips with its reason (elsewhere that fails)."""

import os
import subprocess

import accessibility
from game import (COINS_NAME, EXIT_BUTTON, FAILURE_CAPTION, MAIN_CAPTION, PROMPT_CAPTION, ROLL_NAME, THROW_BUTTON,
                  CaseFailure, check, winnings)
from play import cases
from wlsession import SCREEN
from xsession import start_child, stop_child, wait_until

SESSION = "wayland"
# AddressSanitizer still watches every access; leak checking is off for this file alone. Qt's
# Wayland plugin starts Mesa's EGL, which unloads its driver before LeakSanitizer reports, so the
# driver's leftovers cannot be told apart from ours by any suppression.
SANITIZED_ENVIRONMENT = "ASAN_OPTIONS=set:detect_leaks=0:abort_on_error=1"
# Qt draws the title bar and frame itself on Wayland (weston draws none): 3 px around the window
# and a 30 px title bar above it, whose caption is cut off 77 px from the right edge, where its
# buttons begin.
FRAME, TITLE_BAR = 3, 30
CAPTION_CUT_FROM_RIGHT = 77


class WaylandGame:
    def __init__(self, session, program, log_path, steps, scale):
        self.session = session
        self.steps = steps
        self.scale = scale
        env = dict(session.env, QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self._log = open(log_path, "ab")
        self.process = start_child([program], env, cwd=session.workdir, stdin=subprocess.DEVNULL,
                                   stdout=self._log, stderr=self._log)
        self.pid = self.process.pid
        self.step("start %s on Wayland" % os.path.basename(program))

    def step(self, what):
        self.steps.append(what)

    def stop(self):
        stop_child(self.process)
        self._log.close()

    def wait(self, what, probe, timeout=10.0):
        return wait_until(what, probe, timeout * self.scale)

    def windows(self):
        return [w for w in self.session.windows() if w["pid"] == self.pid]

    def wait_alone(self, caption):
        """Waits until the game shows one window, captioned `caption` and active; returns it."""
        def alone():
            shown = self.windows()
            return shown[0] if [w["caption"] for w in shown] == [caption] and shown[0]["active"] else None
        window = self.wait("the only window of the game to be '%s', active" % caption, alone)
        self.step("'%s' is up" % caption)
        return window

    def key(self, *keys):
        for key in keys:
            self.session.key(key)
        self.step("key " + " ".join(keys))

    def type(self, text):
        self.key(*text)

    def click(self, window, point, what):
        """Clicks a point of a window's client area."""
        self.session.click(window["x"] + FRAME + point[0], window["y"] + TITLE_BAR + point[1])
        self.step("click " + what)

    def field(self, name):
        """The text of the field whose accessible name is `name`, as soon as the game shows it."""
        def shown():
            for found in accessibility.objects(self.session.env, self.pid):
                if found["name"] == name and found["text"] is not None:
                    return (found["text"],)
            return None
        return self.wait("the field '%s'" % name, shown)[0]

    def state(self):
        return int(self.field(ROLL_NAME)), int(self.field(COINS_NAME))

    def wait_state_change(self, before):
        return self.wait("a throw to change the window", lambda: (lambda s: s if s != before else None)(self.state()))

    def expect_clean_exit(self):
        try:
            status = self.process.wait(timeout=10 * self.scale)
        except subprocess.TimeoutExpired:
            raise CaseFailure("the game still runs after being closed (windows: %s)" % self.windows()) from None
        check(status == 0, "exit status %d, expected 0 (see the game's output)" % status)


def launch(ctx):
    return ctx.adopt(WaylandGame(ctx.session, ctx.program, ctx.log_path, ctx.steps, ctx.wait_scale))


def client_size(window):
    return window["width"] - 2 * FRAME, window["height"] - TITLE_BAR - FRAME


def check_throw(before, after, how):
    roll, coins = after
    check(roll >= 111, "%s: the number display shows %d, below the lowest triple" % (how, roll))
    expected = before[1] - 1 + winnings(roll)[0]
    check(coins == expected, "%s: %d coins after a roll of %d from %d coins, expected %d"
          % (how, coins, roll, before[1], expected))


def _prompt_button(game, prompt, offset, name):
    width, height = client_size(prompt)
    game.click(prompt, (width // 2 + offset, height - 25), name)


def _stake_by_button(offset, name, coins):
    def case(ctx):
        game = launch(ctx)
        prompt = game.wait_alone(PROMPT_CAPTION)
        game.type("250")
        _prompt_button(game, prompt, offset, name)
        main = game.wait_alone(MAIN_CAPTION)
        check(game.state() == (777, coins), "after %s the window shows %s, expected (777, %d)" % (name, game.state(), coins))
        game.click(main, EXIT_BUTTON, "the exit button")
        game.expect_clean_exit()
    return case


def _dark(pixel):
    return pixel[3] > 0 and pixel[0] + pixel[1] + pixel[2] < 300


def test_whole_caption(ctx):
    """The prompt's title bar shows the whole caption: its last letter stands clear of the cut."""
    game = launch(ctx)
    game.wait_alone(PROMPT_CAPTION)
    ctx.session.command("move %d %d" % (SCREEN[0] - 1, SCREEN[1] - 1))  # the pointer out of the way
    seen = []

    def caption_columns():
        shown = game.windows()
        if len(shown) != 1:
            return None
        prompt = shown[0]
        cut = prompt["x"] + prompt["width"] - CAPTION_CUT_FROM_RIGHT
        width, height, rows = ctx.session.screenshot()
        top = prompt["y"] + 3
        if prompt["x"] < 0 or prompt["y"] < 0 or prompt["x"] + prompt["width"] > width or top + TITLE_BAR > height:
            raise CaseFailure("the prompt stands partly off the screen: %s" % prompt)
        # Until Qt has painted the title bar, its ground is not yet light at both ends.
        if _dark(rows[top][4 * (prompt["x"] + FRAME):][:4]) or _dark(rows[top][4 * (cut - 1):][:4]):
            seen[:] = ["the title bar's ground at row %d is dark at column %d or %d" % (top, prompt["x"] + FRAME, cut - 1)]
            return None
        columns = [x for x in range(prompt["x"] + FRAME, cut)
                   for y in range(top + 1, prompt["y"] + TITLE_BAR - 3)
                   if _dark(rows[y][4 * x:4 * x + 4])]
        return (min(columns), max(columns), cut) if columns else None

    try:
        first, last, cut = game.wait("the caption to be drawn", caption_columns)
    except CaseFailure as failure:
        raise CaseFailure("%s (%s)" % (failure, "; ".join(seen) or "no dark pixels in the title bar")) from None
    game.step("the caption spans columns %d to %d; the cut is at %d" % (first, last, cut))
    check(last <= cut - 3, "the caption runs into the cut at column %d (it ends at %d): its end is cut off"
          % (cut, last))
    game.key("Escape")
    main = game.wait_alone(MAIN_CAPTION)
    game.click(main, EXIT_BUTTON, "the exit button")
    game.expect_clean_exit()


def test_window_and_throws(ctx):
    game = launch(ctx)
    game.wait_alone(PROMPT_CAPTION)
    game.key("Return")
    main = game.wait_alone(MAIN_CAPTION)
    check(client_size(main) == (305, 345), "the client area is %dx%d, expected 305x345" % client_size(main))
    state = game.state()
    check(state == (777, 20), "the window opens with %s, expected (777, 20)" % (state,))
    # The throw button has the focus when the window comes up.
    game.key("Return")
    after = game.wait_state_change(state)
    check_throw(state, after, "Enter")
    state = after
    game.click(main, THROW_BUTTON, "the throw button")
    after = game.wait_state_change(state)
    check_throw(state, after, "a click")
    main = game.wait_alone(MAIN_CAPTION)
    check(client_size(main) == (305, 345), "after the throws the client area is %dx%d" % client_size(main))
    game.click(main, EXIT_BUTTON, "the exit button")
    game.expect_clean_exit()


def _alert_messages(game):
    return [o["name"] for o in accessibility.objects(game.session.env, game.pid)
            if o["role"] == "label" and "alert" in o["ancestors"]]


def test_failure_box_and_close_request(ctx):
    game = launch(ctx)
    game.wait_alone(PROMPT_CAPTION)
    game.type("abc")
    game.key("Return")
    game.wait_alone(FAILURE_CAPTION)
    shown = game.wait("the failure box's message", lambda: _alert_messages(game))
    check(shown == ["'abc' is not a valid integer value."], "the failure box says %r" % shown)
    game.key("Return")
    game.wait_alone(MAIN_CAPTION)
    check(game.field(COINS_NAME) == "Edit3", "the coin field lost its designed text after a failed opening")
    game.session.close_window(game.pid, MAIN_CAPTION)
    game.step("the compositor's close request")
    game.expect_clean_exit()


STAKE_BY_BUTTON = [
    ("250 and OK, the left button, gives 50 coins", _stake_by_button(-30, "OK", 50)),
    ("250 and Cancel, the right button, gives 20 coins", _stake_by_button(+30, "Cancel", 20)),
]


@cases(STAKE_BY_BUTTON)
def test_stake_by_button(ctx, case):
    case(ctx)
