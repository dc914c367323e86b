"""Plays the built game natively on Wayland: weston's headless backend, the game on Qt's Wayland
plugin, real key presses and clicks through weston's seat, texts read through the accessibility
bus. Under CI, weston failing to start skips with its reason (elsewhere that fails)."""

import os
import subprocess
import time

import accessibility
from game import (COINS_NAME, EXIT_BUTTON, FAILURE_CAPTION, MAIN_CAPTION, PROMPT_CAPTION, ROLL_NAME, THROW_BUTTON,
                  CaseFailure, check, winnings)
from play import cases
from wlsession import LEFT_BUTTON, SCREEN
from xsession import start_child, stop_child, wait_until

SESSION = "wayland"
# AddressSanitizer still watches every access; leak checking is off for this file alone. Qt's
# Wayland plugin starts Mesa's EGL, which unloads its driver before LeakSanitizer reports, so the
# driver's leftovers cannot be told apart from ours by any suppression. The rest as the sanitizer
# preset has it (CMakePresets.json).
SANITIZED_ENVIRONMENT = "ASAN_OPTIONS=set:detect_leaks=0:abort_on_error=1:allocator_release_to_os_interval_ms=-1"
# The game draws its own frame on Wayland (weston draws none): 3 px around the window, and above
# the client area the title bar, 18 px high (its caption's font, DejaVu Sans Bold at 11 px, needs
# no more), with a line of the face under it.
FRAME, BAR_HEIGHT = 3, 18
CLIENT_TOP = FRAME + BAR_HEIGHT + 1
# The ground of an active window's title bar, and the main window's client area.
NAVY, TEAL = (0, 0, 128), (0, 128, 128)
# Where Qt 6.4 drew its maximise button, 30 px high and in the middle of three buttons that
# began 77 px from the right edge: a click there on the fixed-size window, then a throw, ended
# the game with a protocol error.
QT_BUTTON_MIDDLE = 15
# The own bar's boxes, 16 px wide, 2 px from the bar's right end: the close box, and on the main
# window before it (2 px apart) the maximise and minimise boxes side by side.
BOX_WIDTH, BOX_MARGIN, BOX_GAP = 16, 2, 2
RIGHT_BUTTON = 273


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
        if hasattr(session, "watch_game"):
            session.watch_game(self.pid)
        # Where the game draws its own frame, the client area stands inside it.
        self.client_offset = (FRAME, CLIENT_TOP) if getattr(session, "own_frame", True) else (0, 0)
        self.step("start %s on Wayland" % os.path.basename(program))

    def step(self, what):
        self.steps.append(what)
        if hasattr(self.session, "snapshot"):  # a nested session keeps the screen of each step
            self.session.snapshot(what)

    def stop(self):
        stop_child(self.process)
        self._log.close()

    def wait(self, what, probe, timeout=10.0):
        return wait_until(what, probe, timeout * self.scale)

    def windows(self):
        return [w for w in self.session.windows() if w["pid"] == self.pid]

    def wait_alone(self, caption):
        """Waits until the game shows one window, captioned `caption` and active; returns it."""
        clicked = []

        def alone():
            shown = self.windows()
            if [w["caption"] for w in shown] != [caption]:
                return None
            if not shown[0]["active"] and getattr(self.session, "click_to_activate", False) and not clicked:
                clicked.append(True)
                self.session.click(shown[0]["x"] + 60, shown[0]["y"] + FRAME + BAR_HEIGHT // 2)
                self.step("click the bar of '%s', which came up inactive" % caption)
            return shown[0] if shown[0]["active"] else None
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
        self.session.click(window["x"] + self.client_offset[0] + point[0], window["y"] + self.client_offset[1] + point[1])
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


def launch_to_main_window(ctx):
    """Starts the game and takes the prompt's default by Enter; returns the game and its main window."""
    game = launch(ctx)
    game.wait_alone(PROMPT_CAPTION)
    game.key("Return")
    return game, game.wait_alone(MAIN_CAPTION)


def client_size(window, own_frame=True):
    if not own_frame:
        return window["width"], window["height"]
    return window["width"] - 2 * FRAME, window["height"] - CLIENT_TOP - FRAME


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


def _pixel(rows, x, y):
    return tuple(rows[y][4 * x:4 * x + 3])


def _runs(columns, gap=2):
    """Sorted columns as [first, last] runs, joined across gaps of up to `gap` columns."""
    runs = []
    for column in columns:
        if runs and column - runs[-1][1] <= gap + 1:
            runs[-1][1] = column
        else:
            runs.append([column, column])
    return runs


def read_title_bar(ctx, window, seen):
    """What the game's title bar of `window` shows on the screen, once it is drawn active: the
    caption's first and last columns, the runs of columns of buttons (what holds the face's
    colour), and where the caption is cut off before the close button. None until then, with
    what was seen instead in `seen`."""
    width, height, rows = ctx.session.screenshot()
    x, y = window["x"], window["y"]
    if x < 0 or y < 0 or x + window["width"] > width or y + window["height"] > height:
        raise CaseFailure("the window stands partly off the screen: %s" % window)
    left, right, top = x + FRAME, x + window["width"] - FRAME - 1, y + FRAME
    bar_rows = range(top, top + BAR_HEIGHT)
    if _pixel(rows, left, top) != NAVY or _pixel(rows, right, top) != NAVY:
        seen[:] = ["the bar's top row shows %s and %s at its ends, not navy"
                   % (_pixel(rows, left, top), _pixel(rows, right, top))]
        return None
    # The frame's third ring is the face.
    face = _pixel(rows, x + 2, y + window["height"] // 2)
    buttons = _runs([c for c in range(left, right + 1) if any(_pixel(rows, c, r) == face for r in bar_rows)])
    if not buttons:
        seen[:] = ["no button in the bar"]
        return None
    # The caption keeps 4 px clear of the first box, whose 2-px edge stands before its face; on
    # the main window the icon stands before it.
    cut = buttons[0][0] - 2 - 4
    caption = [c for c in range(left, buttons[0][0] - 2) if any(_pixel(rows, c, r) != NAVY for r in bar_rows)]
    if not caption:
        seen[:] = ["no caption in the bar"]
        return None
    return {"caption": (min(caption), max(caption)), "buttons": buttons, "cut": cut, "right": right, "rows": rows}


def check_title_bar(game, ctx, window, what, boxes=1):
    """The bar shows the whole caption and `boxes` boxes, the close box at its right end: the
    close box alone on a dialog, minimise, maximise and close on the main window."""
    ctx.session.command("move %d %d" % (SCREEN[0] - 1, SCREEN[1] - 1))  # the pointer out of the picture
    seen = []
    try:
        bar = game.wait("%s's title bar to be drawn" % what, lambda: read_title_bar(ctx, window, seen))
    except CaseFailure as failure:
        raise CaseFailure("%s (%s)" % (failure, "; ".join(seen))) from None
    first, last = bar["caption"]
    game.step("%s: the caption spans columns %d to %d, cut at %d; buttons at %s"
              % (what, first, last, bar["cut"], bar["buttons"]))
    check(len(bar["buttons"]) == boxes, "%s's title bar has %d buttons (face-coloured runs at %s), expected %d"
          % (what, len(bar["buttons"]), bar["buttons"], boxes))
    start, end = bar["buttons"][-1]
    check(bar["right"] - 6 <= end <= bar["right"] and 8 <= end - start <= 14,
          "%s's close button's face spans %d to %d, expected about 12 px ending at %d"
          % (what, start, end, bar["right"] - 4))
    check(first > window["x"] + FRAME, "%s's caption starts at the bar's edge" % what)
    check(last <= bar["cut"] - 2, "%s's caption runs into its cut at column %d (it ends at %d): its end is cut off"
          % (what, bar["cut"], last))
    return bar


def check_client_area(bar, window):
    """The main window's client area, 305 x 345 below the bar, shows its colour right up to each
    corner and no further."""
    rows, left, top = bar["rows"], window["x"] + FRAME, window["y"] + CLIENT_TOP
    right, bottom = left + 304, top + 344
    for x, y, inside in ((left, top, True), (right, bottom, True), (left - 1, top, False), (left, top - 1, False),
                         (right + 1, bottom, False), (right, bottom + 1, False)):
        shown = _pixel(rows, x, y)
        check((shown == TEAL) == inside, "the pixel at (%d, %d) of the window is %s: the client area does not span "
              "(%d, %d) to (%d, %d)" % (x - window["x"], y - window["y"], shown, FRAME, CLIENT_TOP, FRAME + 304,
                                        CLIENT_TOP + 344))


def test_title_bars(ctx):
    """The prompt's and the window's own title bars: the whole caption and a close button alone;
    the window's client area 305 x 345 below it. The compositor noted the prompt's first frame
    (the mark of the Wayland start-up benchmark) between the start and the prompt's showing."""
    started = time.monotonic()
    game = launch(ctx)
    prompt = game.wait_alone(PROMPT_CAPTION)
    first_frame = ctx.session.first_frame(game.pid)
    check(first_frame is not None and started < first_frame <= time.monotonic(),
          "the compositor noted the prompt's first frame at %s, not between the start at %.3f and now"
          % (first_frame, started))
    check_title_bar(game, ctx, prompt, "the prompt")
    game.key("Escape")
    main = game.wait_alone(MAIN_CAPTION)
    check(client_size(main) == (305, 345), "the client area is %dx%d, expected 305x345" % client_size(main))
    check_client_area(check_title_bar(game, ctx, main, "the window", boxes=3), main)
    game.click(main, EXIT_BUTTON, "the exit button")
    game.expect_clean_exit()


def test_title_bar_maximises_nothing(ctx):
    """The greyed maximise box, and a double click on the bar: the window keeps its size, and
    the throw after them plays (Qt's maximise once ended the game with a protocol error)."""
    game, main = launch_to_main_window(ctx)
    bar_x, bar_y = _box_of(main, 1)
    ctx.session.click(bar_x, bar_y)
    game.step("click the maximise box")
    bar_y = main["y"] + QT_BUTTON_MIDDLE
    ctx.session.click(bar_x - 100, bar_y)
    ctx.session.click(bar_x - 100, bar_y)
    game.step("double click on the title bar")
    state = game.state()
    game.key("Return")
    check_throw(state, game.wait_state_change(state), "Enter after the clicks on the title bar")
    main = game.wait_alone(MAIN_CAPTION)
    check(client_size(main) == (305, 345), "after the clicks on the title bar the client area is %dx%d"
          % client_size(main))
    game.click(main, EXIT_BUTTON, "the exit button")
    game.expect_clean_exit()


def test_title_bar_moves_the_window(ctx):
    """Dragged by its title bar the window follows the pointer, and keeps its size."""
    game, main = launch_to_main_window(ctx)
    start = (main["x"] + 60, main["y"] + FRAME + BAR_HEIGHT // 2)
    shift = (-80, -60) if main["x"] >= 100 and main["y"] >= 80 else (80, 60)
    session = ctx.session
    session.command("move %d %d" % start)
    session.command("button %d 1" % LEFT_BUTTON)
    # The move begins once the game has asked weston for it, after the press has reached it.
    game.wait("weston to move the window", session.pointer_grabbed)
    for step in range(1, 11):
        session.command("move %d %d" % (start[0] + shift[0] * step // 10, start[1] + shift[1] * step // 10))
    session.command("button %d 0" % LEFT_BUTTON)
    game.step("drag the title bar by %s" % (shift,))
    expected = (main["x"] + shift[0], main["y"] + shift[1])
    moved = game.wait("the window to stand at %s" % (expected,),
                      lambda: [w for w in game.windows() if (w["x"], w["y"]) == expected])
    check(client_size(moved[0]) == (305, 345), "after the move the client area is %dx%d" % client_size(moved[0]))
    game.click(moved[0], EXIT_BUTTON, "the exit button")
    game.expect_clean_exit()


def _box_of(window, index):
    """The middle of the own bar's box `index` from the right: 0 close, 1 maximise, 2 minimise."""
    right = window["x"] + window["width"] - FRAME - BOX_MARGIN
    if index > 0:
        right -= BOX_WIDTH + BOX_GAP + (index - 1) * BOX_WIDTH
    return right - BOX_WIDTH // 2, window["y"] + FRAME + BAR_HEIGHT // 2


def _close_button_of(window):
    return _box_of(window, 0)


def test_alt_f4_and_the_system_menu(ctx):
    """Alt+F4 ends the game from the main window, and cancels the prompt as its close box does;
    the system menu's Close, opened by a right click on the bar, ends it too; all with status 0."""
    game = launch(ctx)
    game.wait_alone(PROMPT_CAPTION)
    game.type("250")
    game.key("alt+F4")
    main = game.wait_alone(MAIN_CAPTION)
    check(game.state() == (777, 20), "after Alt+F4 on the prompt the window shows %s, expected Cancel's (777, 20)"
          % (game.state(),))
    game.key("alt+F4")
    game.expect_clean_exit()

    game, main = launch_to_main_window(ctx)
    x, y = main["x"] + 100, main["y"] + FRAME + BAR_HEIGHT // 2
    ctx.session.command("move %d %d" % (x, y))
    ctx.session.command("button %d 1" % RIGHT_BUTTON)
    ctx.session.command("button %d 0" % RIGHT_BUTTON)
    game.step("right click on the title bar")
    # The menu is a popup window of the game's, with no caption.
    game.wait("the system menu", lambda: [w for w in game.windows() if w["caption"] == ""])
    game.step("the system menu is up")
    # The menu opens at the pointer, Close its last item; the keyboard takes it from there.
    game.key("Up", "Return")
    game.expect_clean_exit()


def test_system_menu_move(ctx):
    """The system menu's Move: the window's next press starts the compositor's move there (a
    click on the menu cannot), the window follows the pointer with its size kept, and the press
    clicks nothing in the window."""
    game, main = launch_to_main_window(ctx)
    session = ctx.session
    session.command("move %d %d" % (main["x"] + 100, main["y"] + FRAME + BAR_HEIGHT // 2))
    session.command("button %d 1" % RIGHT_BUTTON)
    session.command("button %d 0" % RIGHT_BUTTON)
    game.wait("the system menu", lambda: [w for w in game.windows() if w["caption"] == ""])
    # Восстановить (greyed, but the keyboard stops on it as the classic menu's does), then Move.
    game.key("Down", "Down", "Return")
    game.wait("the system menu to close", lambda: not [w for w in game.windows() if w["caption"] == ""])
    state = game.state()
    # A press on the throw button: it moves the window and throws nothing.
    start = (main["x"] + game.client_offset[0] + THROW_BUTTON[0], main["y"] + game.client_offset[1] + THROW_BUTTON[1])
    shift = (-80, -60) if main["x"] >= 100 and main["y"] >= 80 else (80, 60)
    session.command("move %d %d" % start)
    session.command("button %d 1" % LEFT_BUTTON)
    game.wait("weston to move the window", session.pointer_grabbed)
    for step in range(1, 11):
        session.command("move %d %d" % (start[0] + shift[0] * step // 10, start[1] + shift[1] * step // 10))
    session.command("button %d 0" % LEFT_BUTTON)
    game.step("Move, then drag from the throw button by %s" % (shift,))
    expected = (main["x"] + shift[0], main["y"] + shift[1])
    moved = game.wait("the window to stand at %s" % (expected,),
                      lambda: [w for w in game.windows() if (w["x"], w["y"]) == expected])
    check(client_size(moved[0]) == (305, 345), "after the move the client area is %dx%d" % client_size(moved[0]))
    check(game.state() == state, "the press that moved the window also threw: %s, then %s" % (state, game.state()))
    # The move is over: the next click throws again.
    game.click(moved[0], THROW_BUTTON, "the throw button")
    check_throw(state, game.wait_state_change(state), "a click after the move")
    game.click(moved[0], EXIT_BUTTON, "the exit button")
    game.expect_clean_exit()


def test_close_button(ctx):
    """The title bar's close button ends the game with status 0, as the compositor's close request does."""
    game, main = launch_to_main_window(ctx)
    ctx.session.click(*_close_button_of(main))
    game.step("click the title bar's close button")
    game.expect_clean_exit()


def test_window_and_throws(ctx):
    game, main = launch_to_main_window(ctx)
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
            if o["role"] == accessibility.LABEL and accessibility.ALERT in o["ancestors"]]


def test_failure_box_and_close_request(ctx):
    game = launch(ctx)
    game.wait_alone(PROMPT_CAPTION)
    game.type("abc")
    game.key("Return")
    box = game.wait_alone(FAILURE_CAPTION)
    check_title_bar(game, ctx, box, "the failure box")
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
