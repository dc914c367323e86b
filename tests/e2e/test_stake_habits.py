"""The habits players have at the stake prompt, and long texts in the failure box."""

import subprocess
import time

from game import FAILURE_CAPTION, MAIN_CAPTION, PROMPT_CAPTION, check, start_child, stop_child
from play import cases, finish, owned
from xsession import SCREEN


def _roll_and_coins(game):
    return game.read_roll(), game.read_coins()


def test_held_enter(ctx):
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
    finish(game)


def _is_hidden(game, window):
    return "_NET_WM_STATE_HIDDEN" in game.session.x.states(window)


def _minimise_and_expect_back(game, window, caption):
    game.xdotool("windowminimize", window)
    game.step("minimise '%s'" % caption)
    game.wait("'%s' to come back from minimised" % caption,
              lambda: not _is_hidden(game, window) and game.active_window() == window)
    game.step("'%s' is back" % caption)


def test_minimised_prompt_comes_back(ctx):
    game = ctx.launch()
    prompt = game.wait_alone(PROMPT_CAPTION)
    game.type("250")
    _minimise_and_expect_back(game, prompt, PROMPT_CAPTION)
    game.key("Return")
    game.main = game.wait_alone(MAIN_CAPTION)
    check(game.read_coins() == "50", "the prompt lost the typed 250")
    finish(game)


def test_minimised_failure_box_comes_back(ctx):
    game = ctx.launch()
    game.wait_alone(PROMPT_CAPTION)
    game.type("abc")
    game.key("Return")
    box = game.wait_alone(FAILURE_CAPTION)
    _minimise_and_expect_back(game, box, FAILURE_CAPTION)
    game.key("Return")
    game.main = game.wait_alone(MAIN_CAPTION)
    check(game.read_coins() == "Edit3", "the failed opening did not leave the coin field's text")
    finish(game)


def _frame_centre(game, window):
    x, y, width, height = game.client_geometry(window)
    left, right, top, bottom = game.frame_extents(window)
    return ((x - left) + (x + width + right)) / 2, ((y - top) + (y + height + bottom)) / 2


def _set_frame_extents(game, window, extents):
    # What a window manager does when it frames a window, or draws another frame around it.
    game.session.x.set_frame_extents(window, extents)
    game.step("frame extents %s" % (extents,))


def test_prompt_follows_its_frame(ctx):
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
    finish(game)


def _paste_into_prompt(game, text):
    holder = start_child(["xclip", "-selection", "clipboard", "-i", "-quiet"], game.tool_env,
                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        holder.stdin.write(text.encode("utf-8"))
        holder.stdin.close()
        game.wait("the clipboard to hold the stake", lambda: owned(game, "clipboard"))
        game.key("ctrl+v")
        game.key("Return")
        return game.wait_alone(FAILURE_CAPTION)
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
        finish(game)
    return case


FAILURE_HABITS = [
    ("failure box: 255 digits fit on the screen", _long_text_case("9" * 255)),
    ("failure box: 255 line breaks fit on the screen", _long_text_case("\n" * 255)),
    # The field keeps line separators, which the message's lines break at: a box taller than the
    # screen, whose text scrolls inside it.
    ("failure box: 255 line separators fit on the screen", _long_text_case("\u2028" * 255)),
]


@cases(FAILURE_HABITS)
def test_failure_box_fits(ctx, case):
    case(ctx)
