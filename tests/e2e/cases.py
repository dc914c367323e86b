"""The end-to-end cases, in groups; each group runs in one X session of its own.

A case is a function of a Context. It starts the game with ctx.launch(), plays it and fails by
raising CaseFailure (game.check). Tables of cases stand where only the input differs.
"""

import json
import os
import shutil
import subprocess

from game import EXIT_BUTTON, MAIN_CAPTION, PROMPT_CAPTION, THROW_BUTTON, CaseFailure, check, settle
from xsession import SCREEN, start_child, stop_child

PAY_TABLE = {111: 1, 222: 2, 333: 5, 444: 10, 555: 15, 666: 20, 777: 30, 888: 40}
FROZEN = "2026-01-01 12:34:56.250"


def _close_by_exit_button(game):
    game.click(game.main, EXIT_BUTTON, "the exit button")


def _finish(game):
    """Ends a game that a case is done with by its exit button, and checks the clean end."""
    _close_by_exit_button(game)
    game.expect_clean_exit()


def _as_int(text, what):
    try:
        return int(text)
    except ValueError:
        raise CaseFailure("%s shows %r, not an integer" % (what, text)) from None


# --- the stake prompt ----------------------------------------------------------------------------

def _prompt_button(game, prompt, offset, name):
    # OK and Cancel sit side by side, centred under the field, at the bottom of the dialog.
    _, _, width, height = game.client_geometry(prompt)
    game.click(prompt, (width // 2 + offset, height - 25), name)


def _press_ok(game, prompt):
    _prompt_button(game, prompt, -30, "OK")


def _press_cancel(game, prompt):
    _prompt_button(game, prompt, +30, "Cancel")


def _keys(*keys):
    return lambda game, prompt: game.key(*keys)


def _close_box(game, prompt):
    game.click_close_box(prompt)


# typed text (None: leave the default), how the prompt is left, coins the window then shows
STAKE_ANSWERS = [
    ("OK by mouse on the default", None, _press_ok, "20"),
    ("Enter on the default", None, _keys("Return"), "20"),
    ("250 then OK by mouse", "250", _press_ok, "50"),
    ("250 then Enter", "250", _keys("Return"), "50"),
    ("250 then keypad Enter", "250", _keys("KP_Enter"), "50"),
    ("250 then Tab to OK and space", "250", _keys("Tab", "space"), "50"),
    ("250 then Cancel by mouse", "250", _press_cancel, "20"),
    ("250 then Tab to Cancel and Enter", "250", _keys("Tab", "Tab", "Return"), "20"),
    ("250 then Esc", "250", _keys("Escape"), "20"),
    ("250 then the close box", "250", _close_box, "20"),
    ("250 then Alt+F4", "250", _keys("alt+F4"), "20"),
    ("5 then Enter", "5", _keys("Return"), "1"),
]


def _stake_case(typed, leave, coins):
    def case(ctx):
        game = ctx.launch()
        prompt = game.wait_alone(PROMPT_CAPTION)
        check(game.copy_text("key", "ctrl+c") == "100", "the prompt's field does not hold 100, all selected")
        if typed is not None:
            game.type(typed)  # the selected default is replaced
        check([t for _, t in game.windows()] == [PROMPT_CAPTION], "another window came up beside the prompt")
        leave(game, prompt)
        game.main = game.wait_alone(MAIN_CAPTION)
        check(game.read_roll() == "777", "the number display does not show 777 after the opening")
        shown = game.read_coins()
        check(shown == coins, "the coin field shows %r, expected %r" % (shown, coins))
        _finish(game)
    return case


def case_modified_keys_leave_prompt_open(ctx):
    """Enter and Esc with Shift or Ctrl held press nothing; plain Enter then presses OK."""
    game = ctx.launch()
    game.wait_alone(PROMPT_CAPTION)
    game.type("250")
    game.key("shift+Return", "ctrl+Return", "shift+Escape", "ctrl+Escape")
    settle()
    check([t for _, t in game.windows()] == [PROMPT_CAPTION], "a modified Enter or Esc closed the prompt")
    game.key("Return")
    game.main = game.wait_alone(MAIN_CAPTION)
    check(game.read_coins() == "50", "the prompt lost the typed 250")
    _finish(game)


def case_prompt_is_centred(ctx):
    """The prompt, frame and title bar included, stands in the middle of the screen."""
    game = ctx.launch()
    prompt = game.wait_alone(PROMPT_CAPTION)
    screen_width, screen_height = (int(n) for n in SCREEN.split("x")[:2])

    def frame_centre():
        x, y, width, height = game.client_geometry(prompt)
        left, right, top, bottom = game.frame_extents(prompt)
        return ((x - left) + (x + width + right)) / 2, ((y - top) + (y + height + bottom)) / 2

    game.wait("the prompt to stand in the middle of the screen",
              lambda: abs(frame_centre()[0] - screen_width / 2) <= 2 and abs(frame_centre()[1] - screen_height / 2) <= 2)
    game.key("Escape")
    game.main = game.wait_alone(MAIN_CAPTION)
    _finish(game)


STAKE_PROMPT = [("stake: " + name, _stake_case(typed, leave, coins)) for name, typed, leave, coins in STAKE_ANSWERS]
STAKE_PROMPT.append(("stake: Enter and Esc with Shift or Ctrl do nothing", case_modified_keys_leave_prompt_open))
STAKE_PROMPT.append(("stake: the prompt is centred on the screen", case_prompt_is_centred))


# --- the failure box -----------------------------------------------------------------------------

def _alert_messages(game):
    """The messages of the failure boxes on screen, read through the accessibility bus."""
    return [o["name"] for o in game.accessible_objects() if o["role"] == "label" and "alert" in o["ancestors"]]


def _expect_failure_box(game, caption, message, alone):
    # Before the main window is up the box is the only window; later it stands over it.
    (game.wait_alone if alone else game.wait_window)(caption)
    shown = game.wait("the failure box's message", lambda: _alert_messages(game))
    check(shown == [message], "the failure box says %r, expected %r" % (shown, message))


def _failed_opening_case(typed, message, program_name=None, caption=None):
    def case(ctx):
        program = ctx.program
        if program_name is not None:
            program = os.path.join(ctx.workdir, program_name)
            shutil.copy2(ctx.program, program)
        game = ctx.launch(program=program, accessible=True)
        game.wait_alone(PROMPT_CAPTION)
        game.key(*typed)
        game.key("Return")
        # The box comes before the main window, captioned with the application title.
        _expect_failure_box(game, caption or "tolmi", message, alone=True)
        game.key("Return")
        game.main = game.wait_alone(MAIN_CAPTION)
        check(game.read_roll() == "777", "the number display does not show 777 after a failed opening")
        check(game.read_coins() == "Edit3", "the coin field lost its designed text after a failed opening")
        # A throw now fails on the coin field's text, and the window takes input again after it.
        game.throw()
        _expect_failure_box(game, caption or "tolmi", "'Edit3' is not a valid integer value.", alone=False)
        game.key("Return")
        game.main = game.wait_alone(MAIN_CAPTION)
        check(game.read_roll() == "777", "a failed throw changed the number display")
        check(game.read_coins() == "Edit3", "a failed throw changed the coin field")
        _finish(game)
    return case


FAILURE_BOX = [
    ("failure: stake abc", _failed_opening_case(["a", "b", "c"], "'abc' is not a valid integer value.")),
    ("failure: emptied stake", _failed_opening_case(["BackSpace"], "'' is not a valid integer value.")),
    ("failure: the box is captioned Game for GAME.big",
     _failed_opening_case(["a", "b", "c"], "'abc' is not a valid integer value.", "GAME.big", "Game")),
]


# --- throws ------------------------------------------------------------------------------------

def _read_state(game):
    return _as_int(game.read_roll(), "the number display"), _as_int(game.read_coins(), "the coin field")


def _check_throw(before, after, how):
    roll, coins = after
    check(roll >= 111, "%s: the number display shows %d, below the lowest triple" % (how, roll))
    check(after != before, "%s: neither the number display nor the coin field changed" % how)
    expected = before[1] - 1 + PAY_TABLE.get(roll, 0)
    check(coins == expected, "%s: %d coins after a roll of %d from %d coins, expected %d"
          % (how, coins, roll, before[1], expected))


def _focus_throw_button(game):
    # The last read left the focus in the coin field; the throw button is two steps back.
    game.key("shift+Tab", "shift+Tab")


def case_throws(ctx):
    game = ctx.launch(frozen_clock=FROZEN)
    game.open_game()
    # The throw button has the focus when the window comes up.
    game.key("Return")
    state = _read_state(game)
    _check_throw((777, 20), state, "Enter on the first focus")
    ways = [
        ("space", lambda: (_focus_throw_button(game), game.key("space"))),
        ("keypad Enter", lambda: (_focus_throw_button(game), game.key("KP_Enter"))),
        ("a mouse click", game.throw),
        ("Enter", lambda: (_focus_throw_button(game), game.key("Return"))),
        ("a second mouse click", game.throw),
    ]
    for how, throw in ways:
        throw()
        after = _read_state(game)
        _check_throw(state, after, how)
        state = after
    _finish(game)


def case_keys_that_do_not_throw(ctx):
    game = ctx.launch(frozen_clock=FROZEN)
    game.open_game()
    game.throw()
    state = _read_state(game)
    presses = [
        ("Shift+Enter on the throw button", ["shift+Tab", "shift+Tab", "shift+Return"]),
        ("Ctrl+Enter on the throw button", ["shift+Tab", "shift+Tab", "ctrl+Return"]),
        ("Shift+space on the throw button", ["shift+Tab", "shift+Tab", "shift+space"]),
        ("Ctrl+space on the throw button", ["shift+Tab", "shift+Tab", "ctrl+space"]),
        ("Enter in the number display", ["shift+Tab", "Return"]),
        ("Enter in the coin field", ["Return", "space"]),
        ("Esc", ["Escape"]),
    ]
    for what, keys in presses:
        game.key(*keys)
        after = _read_state(game)
        check(after == state, "%s threw: %s became %s" % (what, state, after))
    # The button still throws afterwards.
    game.throw()
    _check_throw(state, _read_state(game), "a click after the keys")
    _finish(game)


THROWS = [
    ("throws: by Enter, space, keypad Enter and mouse", case_throws),
    ("throws: keys with Shift or Ctrl, and Enter in a field, do not throw", case_keys_that_do_not_throw),
]


# --- determinism -------------------------------------------------------------------------------

def _play_frozen(ctx, when, throws=6):
    game = ctx.launch(frozen_clock=when)
    game.open_game()
    seen = []
    for _ in range(throws):
        game.throw()
        seen.append(_read_state(game))
    _finish(game)
    return seen


def case_same_millisecond_same_game(ctx):
    first = _play_frozen(ctx, "2026-01-01 12:34:56.250")
    again = _play_frozen(ctx, "2026-01-01 12:34:56.250")
    check(again == first, "two runs at the same moment differ: %s and %s" % (first, again))
    other_date = _play_frozen(ctx, "2031-07-15 12:34:56.250")
    check(other_date == first, "the same millisecond of another day differs: %s and %s" % (first, other_date))
    # The seed does follow the clock: a quarter second later the throws differ.
    later = _play_frozen(ctx, "2026-01-01 12:34:56.500")
    check(later != first, "a run 250 ms later threw the same: %s" % later)


DETERMINISM = [("determinism: same millisecond of the UTC day, same throws", case_same_millisecond_same_game)]


# --- the window's size -------------------------------------------------------------------------

def _expect_client_size(game, after):
    settle()
    size = game.client_geometry(game.main)[2:]
    check(size == (305, 345), "the client area is %dx%d %s, expected 305x345" % (size + (after,)))


def case_window_size(ctx):
    game = ctx.launch()
    window = game.open_game()
    x, y, _, _ = game.client_geometry(window)
    left, _, top, _ = game.frame_extents(window)
    check((x - left, y - top) == (369, 286), "the window's frame is at %d,%d, expected 369,286" % (x - left, y - top))
    _expect_client_size(game, "when shown")
    requests = [
        ("after a resize by the program's X client request", ["xdotool", "windowsize", window, 500, 420]),
        ("after a resize request to the window manager", ["wmctrl", "-i", "-r", hex(window), "-e", "0,-1,-1,640,480"]),
        ("after a maximise request", ["wmctrl", "-i", "-r", hex(window), "-b", "add,maximized_vert,maximized_horz"]),
        ("after a full-screen request", ["wmctrl", "-i", "-r", hex(window), "-b", "add,fullscreen"]),
        ("after leaving full screen", ["wmctrl", "-i", "-r", hex(window), "-b", "remove,fullscreen"]),
    ]
    for after, argv in requests:
        result = game._run([str(a) for a in argv])
        check(result.returncode == 0, "%s failed: %s" % (argv[0], result.stderr.strip()))
        game.step("request " + after)
        _expect_client_size(game, after)
    # The controls are still where they were: a click on the throw button throws and the fields
    # read back from their places.
    before = _read_state(game)
    game.throw()
    _check_throw(before, _read_state(game), "a click after the requests")
    _finish(game)


WINDOW_SIZE = [("window: client area stays 305x345", case_window_size)]


# --- the window as the player sees it, at every scale ---------------------------------------------

# name, the program's environment, device pixels per pixel of the layout
SCALES = [
    ("1x", {}, 1.0),
    ("1.5x", {"QT_FONT_DPI": "144"}, 1.5),
    ("2x", {"QT_SCALE_FACTOR": "2"}, 2.0),
]
TEAL, NAVY, WHITE = (0, 128, 128), (0, 0, 128), (255, 255, 255)
ROLL_BOX = (78, 16, 54, 52)      # Edit1 as designed: left, top, width, height
PANEL_BOX = (200, 8, 97, 201)    # Panel1
MEMO_BOXES = {"Memo1": (208, 16, 35, 185), "Memo2": (249, 16, 43, 185)}  # the parts of each no other covers
PAY_ROWS = 8


def _near(colour, wanted, tolerance=60):
    return sum(abs(a - b) for a, b in zip(colour, wanted)) < tolerance


def _device_box(box, scale):
    left, top, width, height = box
    x0, y0 = round(left * scale), round(top * scale)
    return x0, y0, round((left + width) * scale) - x0, round((top + height) * scale) - y0


def _ink_rows(image, box, colour, gap):
    """The bands of pixel rows in box (device pixels) that hold ink of `colour`, bands less than
    `gap` rows apart merged (a glyph's own holes): [(first row, row after the last)], relative to
    the box's top."""
    x0, y0, width, height = box
    inked = [any(_near(image.pixel(x, y), colour) for x in range(x0, x0 + width)) for y in range(y0, y0 + height)]
    bands = []
    for row, ink in enumerate(inked):
        if not ink:
            continue
        if bands and row - bands[-1][1] < gap:
            bands[-1][1] = row + 1
        else:
            bands.append([row, row + 1])
    return [tuple(band) for band in bands]


def _pixels_of(image, box, test):
    x0, y0, width, height = box
    return sum(1 for y in range(y0, y0 + height) for x in range(x0, x0 + width) if test(image.pixel(x, y)))


def _selection_pixels(image, box, scale):
    """Pixels of a selection (white on blue) inside a box of the layout."""
    return _pixels_of(image, _device_box(box, scale), lambda c: c[2] >= 120 and c[2] > c[0] + 60)


def _finish_scaled(game, scale):
    game.click(game.main, (round(EXIT_BUTTON[0] * scale), round(EXIT_BUTTON[1] * scale)), "the exit button")
    game.expect_clean_exit()


def _screen_case(env, scale):
    def case(ctx):
        game = ctx.launch(frozen_clock=FROZEN, env=env)
        window = game.open_game()
        settle(0.5)
        width, height = game.client_geometry(window)[2:]
        check((width, height) == (round(305 * scale), round(345 * scale)),
              "the client area is %dx%d device pixels at this scale" % (width, height))
        image = game.client_image(window)
        x, y = image.offset
        check(x >= 0 and y >= 0 and x + width <= image.width and y + height <= image.height,
              "the client area at %d,%d is not inside the %dx%d screen" % (x, y, image.width, image.height))

        # The pay table: seven whole rows in each column and the top of the eighth at the lower
        # edge, both columns' rows level.
        rows = {}
        for memo, box in MEMO_BOXES.items():
            device = _device_box(box, scale)
            rows[memo] = _ink_rows(image, device, NAVY, gap=round(5 * scale))
            bands = rows[memo]
            check(len(bands) == PAY_ROWS, "%s shows %d rows of navy ink, expected %d: %r" % (memo, len(bands), PAY_ROWS, bands))
            whole = [band for band in bands if band[1] < device[3]]
            check(len(whole) == PAY_ROWS - 1 and bands[-1][1] == device[3],
                  "%s: expected seven whole rows and the eighth cut at the lower edge, rows %r" % (memo, bands))
        level = all(abs(a[0] - b[0]) <= 1 for a, b in zip(rows["Memo1"], rows["Memo2"]))
        check(level, "the columns' rows are not level: %r and %r" % (rows["Memo1"], rows["Memo2"]))

        # The number display: 52 high as drawn, from the top row of its edge to the last.
        x = round((ROLL_BOX[0] + ROLL_BOX[2] // 2) * scale)
        drawn = [y for y in range(round(10 * scale), round(75 * scale)) if image.pixel(x, y) != TEAL]
        check(drawn and drawn[-1] - drawn[0] + 1 == round(52 * scale) and len(drawn) == round(52 * scale),
              "the number display is drawn over rows %s, expected %d rows"
              % (drawn and (drawn[0], drawn[-1]), round(52 * scale)))

        # No ground shows inside the sunken edges of the number display and the pay table's box.
        for name, box in (("the number display", ROLL_BOX), ("the pay table's box", PANEL_BOX)):
            teal = _pixels_of(image, _device_box(box, scale), lambda c: c == TEAL)
            check(teal == 0, "%d teal pixels inside %s's edge" % (teal, name))
        _finish_scaled(game, scale)
    return case


def case_focus_at_the_end(ctx):
    game = ctx.launch(frozen_clock=FROZEN)
    game.answer_prompt("5", "Return")            # one coin
    window = game.main
    game.key("Return")                           # the throw button has the focus: the last coin goes
    settle(0.5)
    check(_selection_pixels(game.client_image(window), ROLL_BOX, 1.0) == 0,
          "the number display shows a selection when the last coin went")
    before = game.client_image(window).png()
    game.key("Return", "space")
    settle(0.3)
    check(game.client_image(window).png() == before, "Enter or space changed the window with no control focused")
    game.key("Tab")
    settle(0.3)
    check(_selection_pixels(game.client_image(window), ROLL_BOX, 1.0) > 100,
          "the first Tab did not enter the number display (no selection shown in it)")
    # Another window active: the selection is kept but not shown.
    other = start_child(["xmessage", "-title", "tolmi-other-window", "other"], game.tool_env,
                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        game.wait("another window to be active", lambda: game.active_window() not in (None, window))
        settle(0.3)
        check(_selection_pixels(game.client_image(window), ROLL_BOX, 1.0) == 0,
              "the number display shows its selection while another window is active")
    finally:
        stop_child(other)
    _finish(game)


def case_icon_name_is_the_title(ctx):
    game = ctx.launch()
    window = game.open_game()
    names = {}
    for atom in ("_NET_WM_ICON_NAME", "_NET_WM_NAME"):
        text = game._run(["xprop", "-id", str(window), atom]).stdout
        names[atom] = text.partition("=")[2].strip().strip('"')
    check(names["_NET_WM_ICON_NAME"] == "tolmi",
          "icon names %r, expected the title tolmi" % names)
    check(names["_NET_WM_NAME"] == MAIN_CAPTION, "the caption is %r" % names["_NET_WM_NAME"])
    _finish(game)


ON_SCREEN = [("screen %s: pay rows, number display, sunken edges" % name, _screen_case(env, scale))
          for name, env, scale in SCALES]
ON_SCREEN += [("focus and selection when the coins run out", case_focus_at_the_end),
           ("the icon name is the title", case_icon_name_is_the_title)]


def case_window_fits_a_small_screen(ctx):
    # 1280 x 1024 at scale 2 is 640 x 512 pixels of layout: the designed place would put the
    # window's lower right off the screen.
    game = ctx.launch(env={"QT_SCALE_FACTOR": "2"})
    window = game.open_game()
    settle(0.5)
    x, y, width, height = game.client_geometry(window)
    left, right, top, bottom = game.frame_extents(window)
    screen_width, screen_height = (int(n) for n in SMALL_SCREEN.split("x")[:2])
    frame = (x - left, y - top, x + width + right, y + height + bottom)
    check(frame[0] >= 0 and frame[1] >= 0 and frame[2] <= screen_width and frame[3] <= screen_height,
          "the window's frame %r is not inside the %dx%d screen" % (frame, screen_width, screen_height))
    # Moved just enough: the lower right corner is at the screen's edge, within a frame line.
    check(frame[2] >= screen_width - 4 and frame[3] >= screen_height - 4,
          "the window moved further than it needed: frame %r" % (frame,))
    _finish_scaled(game, 2.0)


SMALL_SCREEN = "1280x1024x24"
SMALL = [("the window fits a small screen at scale 2", case_window_fits_a_small_screen)]


# --- closing -----------------------------------------------------------------------------------

def _close_by_exit_key(game):
    # From the coin field, where the last read left the focus: memos, then the exit button.
    game.key("Tab", "Tab", "Tab", "space")


def _close_by_alt_f4(game):
    game.key("alt+F4")


def _close_by_window_manager(game):
    result = game._run(["wmctrl", "-i", "-c", hex(game.main)])
    check(result.returncode == 0, "wmctrl -c failed: " + result.stderr.strip())
    game.step("window manager close request")


def _close_by_close_box(game):
    game.click_close_box(game.main)


CLOSE_WAYS = [
    ("the exit button", _close_by_exit_button),
    ("the exit button by keyboard", _close_by_exit_key),
    ("Alt+F4", _close_by_alt_f4),
    ("the window manager's close request", _close_by_window_manager),
    ("the close box", _close_by_close_box),
]


def _mid_game_case(close):
    def case(ctx):
        game = ctx.launch()
        game.open_game()
        for _ in range(3):
            game.throw()
        check(_as_int(game.read_coins(), "the coin field") > 0, "the game is over after three throws")
        close(game)
        game.expect_clean_exit()
    return case


def _play_until_out_of_coins(game, limit=200):
    for _ in range(limit):
        game.throw()
        if game.read_coins() == "0":
            return
    raise CaseFailure("the coins did not run out in %d throws" % limit)


def _throw_button_enabled(game):
    return "enabled" in game.accessible_at(THROW_BUTTON, "push button")["states"]


def _exit_button_focused(game):
    return "focused" in game.accessible_at(EXIT_BUTTON, "push button")["states"]


def _out_of_coins_case(close):
    def case(ctx):
        game = ctx.launch(frozen_clock=FROZEN, accessible=True)
        game.answer_prompt("5", "Return")
        check(game.read_coins() == "1", "a stake of 5 did not give 1 coin")
        _play_until_out_of_coins(game)
        game.wait("the throw button to be disabled", lambda: not _throw_button_enabled(game))
        labels = [o["name"] for o in game.accessible_objects() if o["role"] == "label"]
        check("У вас нет монет!" in labels, "no out-of-coins message among %r" % labels)
        # The disabled button takes no click, and the keyboard passes it by.
        state = (game.read_roll(), game.read_coins())
        game.throw()
        game.key("shift+Tab", "shift+Tab")
        check(_exit_button_focused(game), "Shift+Tab from the number display did not skip the throw button")
        game.key("Tab", "Return", "space")  # back past the throw button into the number display
        check((game.read_roll(), game.read_coins()) == state, "a throw happened after the coins ran out")
        close(game)
        game.expect_clean_exit()
    return case


CLOSING_MID_GAME = [("close in the middle of a game: " + name, _mid_game_case(close)) for name, close in CLOSE_WAYS]
CLOSING_OUT_OF_COINS = [("close after the coins ran out: " + name, _out_of_coins_case(close))
                        for name, close in CLOSE_WAYS]


# --- no display --------------------------------------------------------------------------------

def _no_display_case(platform):
    def case(ctx):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        if platform is not None:
            env["QT_QPA_PLATFORM"] = platform
        result = subprocess.run([ctx.program], env=env, cwd=ctx.workdir, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, errors="replace", timeout=30)
        check(result.returncode > 0, "exit status %d, expected a failure status without a signal" % result.returncode)
        lines = [line for line in result.stderr.splitlines() if line.strip()]
        check(len(lines) == 1, "expected one line on stderr, got %r" % lines)
        check("display" in lines[0].lower(), "the line does not say that no display was found: %r" % lines[0])
        check(result.stdout == "", "unexpected output: %r" % result.stdout)
        cores = [name for name in os.listdir(ctx.workdir) if name.startswith("core")]
        check(not cores, "core files left: %r" % cores)
    return case


NO_DISPLAY = [
    ("no display, no platform named", _no_display_case(None)),
    ("no display, xcb named", _no_display_case("xcb")),
]


# --- replay ------------------------------------------------------------------------------------

# The message line's place in the window: the accessible label there is what the player reads.
MESSAGE_LINE = (50, 197)


def _replay(ctx, millisecond, stake_text):
    """What tolmi-odds --replay says a game started at that millisecond with that stake does."""
    check(ctx.odds is not None, "the cases that replay a game need --odds")
    result = subprocess.run([ctx.odds, "--replay", str(millisecond), "--stake", stake_text, "--json"],
                            capture_output=True, text=True, encoding="utf-8", timeout=30)
    check(result.returncode == 0, "tolmi-odds --replay failed: %s" % result.stderr.strip())
    events = [json.loads(line) for line in result.stdout.splitlines()]
    check(events and events[0]["event"] == "opening" and events[-1]["event"] == "end",
          "tolmi-odds --replay printed no whole game: %r" % result.stdout[-300:])
    return events[0], events[1:-1], events[-1]


def _message_line(game):
    """The caption of the smallest label over the message line's place (the window's ground is a
    label too, under everything)."""
    x, y, _, _ = game.client_geometry(game.main)
    px, py = x + MESSAGE_LINE[0], y + MESSAGE_LINE[1]
    covering = [o for o in game.accessible_objects() if o["role"] == "label" and o["extents"]
                and o["extents"][0] <= px < o["extents"][0] + o["extents"][2]
                and o["extents"][1] <= py < o["extents"][1] + o["extents"][3]]
    check(covering, "no label over the message line in the accessibility tree")
    return min(covering, key=lambda o: o["extents"][2] * o["extents"][3])["name"]


def _replay_case(when, keys, stake_text):
    """The real game under a clock frozen at `when`, answered with `keys` (which type
    `stake_text`) and played by clicks to its end, shows every throw the replay prints."""
    def case(ctx):
        # Half a millisecond in: libfaketime turns some fractions (.316) into the millisecond
        # before them, and the game must start inside the one replayed.
        clock = "2026-03-14 " + when + "5"
        millisecond = int(when[0:2]) * 3600000 + int(when[3:5]) * 60000 + int(when[6:8]) * 1000 + int(when[9:12])
        opening, throws, end = _replay(ctx, millisecond, stake_text)
        check(opening["time"] == when, "the replay started at %s, not %s" % (opening["time"], when))
        check(end["reason"] == "out of coins", "the replay of %s did not run out of coins: %r" % (when, end))

        game = ctx.launch(frozen_clock=clock, accessible=True)
        game.answer_prompt(*keys)
        check(game.read_coins() == str(opening["coins"]),
              "the window opened with %s coins, the replay with %d" % (game.read_coins(), opening["coins"]))
        for expected in throws:
            game.throw()
            shown = (_as_int(game.read_roll(), "the number display"), _as_int(game.read_coins(), "the coin field"),
                     _message_line(game))
            wanted = (expected["roll"], expected["coins"], expected["message"])
            check(shown == wanted, "throw %d: the window shows roll, coins, message %r; the replay %r"
                  % (expected["throw"], shown, wanted))
        # The replay's last throw left 0 coins: the window's game is over there too.
        game.wait("the throw button to be disabled", lambda: not _throw_button_enabled(game))
        _finish(game)
    return case


# Midnight, the last millisecond of the day, and a moment whose first throw wins at both stakes;
# the default stake by Enter and 50 roubles typed in hexadecimal (10 coins).
REPLAY_TIMES = {
    "replay_midnight": "00:00:00.000",
    "replay_last_millisecond": "23:59:59.999",
    "replay_early_win": "12:34:56.316",
}
REPLAY_STAKES = [("default stake by Enter", ["Return"], "100"),
                 ("$32 typed", ["dollar", "3", "2", "Return"], "$32")]


def _replay_group(when):
    return [("replay at %s UTC, %s" % (when, name), _replay_case(when, keys, text))
            for name, keys, text in REPLAY_STAKES]


# Groups whose X session has a screen of another size than the usual.
SCREENS = {"small_screen": SMALL_SCREEN}

# name: (cases, needs an X session, needs the accessibility bus)
GROUPS = {
    "stake_prompt": (STAKE_PROMPT, True, False),
    "failure_box": (FAILURE_BOX, True, True),
    "throws": (THROWS, True, False),
    "determinism": (DETERMINISM, True, False),
    "window_size": (WINDOW_SIZE, True, False),
    "screen": (ON_SCREEN, True, False),
    "small_screen": (SMALL, True, False),
    "closing_mid_game": (CLOSING_MID_GAME, True, False),
    "closing_out_of_coins": (CLOSING_OUT_OF_COINS, True, True),
    "no_display": (NO_DISPLAY, False, False),
}
GROUPS.update({group: (_replay_group(when), True, True) for group, when in REPLAY_TIMES.items()})

# The habits of real players and a desktop's signals, in a module of their own.
from habits import GROUPS as _HABIT_GROUPS  # noqa: E402

GROUPS.update(_HABIT_GROUPS)
