"""The stake prompt: every way of leaving it, with and without a typed stake, and its place."""

import pytest

from game import MAIN_CAPTION, PROMPT_CAPTION, check
from play import finish, keys, press_cancel, press_ok
from xsession import SCREEN


def _close_box(game, prompt):
    game.click_close_box(prompt)


# typed text (None: leave the default), how the prompt is left, coins the window then shows
STAKE_ANSWERS = [
    ("OK by mouse on the default", None, press_ok, "20"),
    ("Enter on the default", None, keys("Return"), "20"),
    ("250 then OK by mouse", "250", press_ok, "50"),
    ("250 then Enter", "250", keys("Return"), "50"),
    ("250 then keypad Enter", "250", keys("KP_Enter"), "50"),
    ("250 then Tab to OK and space", "250", keys("Tab", "space"), "50"),
    ("250 then Cancel by mouse", "250", press_cancel, "20"),
    ("250 then Tab to Cancel and Enter", "250", keys("Tab", "Tab", "Return"), "20"),
    ("250 then Esc", "250", keys("Escape"), "20"),
    ("250 then the close box", "250", _close_box, "20"),
    ("250 then Alt+F4", "250", keys("alt+F4"), "20"),
    ("5 then Enter", "5", keys("Return"), "1"),
]


@pytest.mark.parametrize("typed, leave, coins", [row[1:] for row in STAKE_ANSWERS], ids=[row[0] for row in STAKE_ANSWERS])
def test_stake_answer(ctx, typed, leave, coins):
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
    finish(game)


# the keys pressed with a modifier, then the plain key that answers the prompt
MODIFIED_KEYS = [
    ("Enter and Esc with Shift or Ctrl", ["shift+Return", "ctrl+Return", "shift+Escape", "ctrl+Escape"], "Return"),
    ("keypad Enter with Shift, Ctrl or Alt", ["shift+KP_Enter", "ctrl+KP_Enter", "alt+KP_Enter"], "KP_Enter"),
]


@pytest.mark.parametrize("modified, answer", [row[1:] for row in MODIFIED_KEYS], ids=[row[0] for row in MODIFIED_KEYS])
def test_modified_keys_leave_prompt_open(ctx, modified, answer):
    """Enter, Esc and the keypad's Enter with a modifier held press nothing; the plain key then
    presses OK."""
    game = ctx.launch()
    game.wait_alone(PROMPT_CAPTION)
    game.type("250")
    game.key(*modified)
    # A key the prompt does take, after them: the prompt is still up when it arrives.
    game.key("BackSpace")
    check([t for _, t in game.windows()] == [PROMPT_CAPTION], "a modified key closed the prompt")
    game.key(answer)
    game.main = game.wait_alone(MAIN_CAPTION)
    check(game.read_coins() == "5", "the prompt did not hold 25 after the modified keys")
    finish(game)


def test_prompt_is_centred(ctx):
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
    finish(game)
