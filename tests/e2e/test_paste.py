"""Pasting into the game: with nothing on the clipboard or the selection, and a text with line
breaks."""

import subprocess

import pytest

from game import COIN_FIELD, MAIN_CAPTION, PROMPT_CAPTION, ROLL_FIELD, check
from play import finish, owned
from xsession import CaseFailure, start_child, stop_child

MEMO1 = (225, 60)
MEMO2 = (270, 60)
MEMO1_TEXT = "111\n222\n333\n444\n555\n666\n777\n888"
MEMO2_TEXT = "x 1\nx 2\nx 5\nx 10\nx 15\nx 20\nx 30\nx 40"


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


@pytest.mark.parametrize("selection, paste", [row[1:] for row in PASTE_ROADS], ids=[row[0] for row in PASTE_ROADS])
def test_paste_with_no_owner(ctx, selection, paste):
    game = ctx.launch()
    game.open_game()
    check(not owned(game, selection), "something owns the %s selection before the pastes" % selection)
    # Both pastes first: reading a memo makes the game own the clipboard and the selection.
    paste(game, MEMO1)
    paste(game, MEMO2)
    # The reads reach the game after the pastes: a game that crashed on one is gone.
    for point, name, text in ((MEMO1, "Memo1", MEMO1_TEXT), (MEMO2, "Memo2", MEMO2_TEXT)):
        check(game.process.poll() is None, "the game ended on a paste (status %s)" % game.process.poll())
        shown = game.read_field(point, name)
        check(shown == text, "%s holds %r after the paste, expected %r" % (name, shown, text))
    finish(game)


def _holding(game, selection, text):
    """An X client that owns the selection with `text`, as a terminal does after a copy."""
    holder = start_child(["xclip", "-selection", selection, "-i", "-quiet"], game.tool_env,
                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    holder.stdin.write(text.encode())
    holder.stdin.close()
    def held():
        return subprocess.run(["xclip", "-o", "-selection", selection], env=game.tool_env, capture_output=True,
                              timeout=10).stdout == text.encode()

    game.wait("the %s selection to hold the text" % selection, held)
    return holder


def _prompt_field(game, prompt):
    _, _, width, height = game.client_geometry(prompt)
    # The field stands across the dialog, right above the buttons (see play.prompt_button).
    return width // 2, height - 52


def _paste_into_prompt_keys(keys):
    def paste(game, prompt):
        game.key(*keys)
    return paste


def _paste_into_prompt_middle(game, prompt):
    x, y = _prompt_field(game, prompt)
    game.xdotool("mousemove", "--window", prompt, x, y, "click", "2")
    game.step("middle click")


# clipboard text, how it is pasted, coins the window opens with
LINE_BREAK_PASTES = [
    ("250 and a line feed by Ctrl+V", "clipboard", "250\n", _paste_into_prompt_keys(["ctrl+v"]), "50"),
    ("250 and a line feed by Shift+Insert", "clipboard", "250\n", _paste_into_prompt_keys(["shift+Insert"]), "50"),
    ("250 and a line feed by the middle button", "primary", "250\n", _paste_into_prompt_middle, "50"),
    ("12, CR LF, 34: the first line only", "clipboard", "12\r\n34", _paste_into_prompt_keys(["ctrl+v"]), "2"),
    ("12, CR, 34: the first line only", "clipboard", "12\r34\n", _paste_into_prompt_keys(["ctrl+v"]), "2"),
]


@pytest.mark.parametrize("selection, text, paste, coins", [row[1:] for row in LINE_BREAK_PASTES],
                         ids=[row[0] for row in LINE_BREAK_PASTES])
def test_paste_with_a_line_break_into_the_prompt(ctx, selection, text, paste, coins):
    """A pasted text is taken up to its first line break, and Enter then opens the game with it."""
    game = ctx.launch()
    prompt = game.wait_alone(PROMPT_CAPTION)
    game.key("BackSpace")  # the selected default goes
    holder = _holding(game, selection, text)
    try:
        paste(game, prompt)
        held = game.copy_text("key", "--delay", "20", "ctrl+a", "ctrl+c")
        first_line = text.splitlines()[0]
        check(held == first_line, "the prompt's field holds %r, expected %r" % (held, first_line))
    finally:
        stop_child(holder)
    game.key("Return")
    game.main = game.wait_alone(MAIN_CAPTION)
    shown = game.read_coins()
    check(shown == coins, "the coin field shows %r, expected %r" % (shown, coins))
    finish(game)


def test_paste_into_the_read_only_fields(ctx):
    """The number display and the coin field take no paste, by key or by the middle button."""
    game = ctx.launch()
    game.open_game()
    for selection in ("clipboard", "primary"):
        holder = _holding(game, selection, "100\n")
        try:
            for point in (ROLL_FIELD, COIN_FIELD):
                if selection == "clipboard":
                    _paste_keys(["ctrl+v"])(game, point)
                    _paste_keys(["shift+Insert"])(game, point)
                else:
                    _paste_middle(game, point)
        finally:
            stop_child(holder)
    check(game.read_roll() == "777", "a paste changed the number display")
    check(game.read_coins() == "20", "a paste changed the coin field")
    finish(game)


# The most UTF-16 units a memo holds.
MEMO_LIMIT = 2 ** 18


def _memo_text(game, point):
    try:
        # A quarter of a million units come through the clipboard in many parts.
        return game.copy_text("mousemove", "--window", game.main, point[0], point[1], "click", "1",
                              "key", "--delay", "20", "ctrl+a", "ctrl+c", timeout=20.0)
    except CaseFailure:
        return ""  # an empty memo copies nothing


def test_drag_of_a_full_memo_onto_the_other_keeps_the_text(ctx):
    """Memo1 filled to the limit by a paste, all of it dragged onto Memo2: Memo2 takes what fits,
    and the drop, cut at the limit, is a copy: Memo1 keeps all of its text."""
    game = ctx.launch()
    game.open_game()
    full = "111\n" * (MEMO_LIMIT // 4)
    holder = _holding(game, "clipboard", full)
    try:
        game.xdotool("mousemove", "--window", game.main, MEMO1[0], MEMO1[1], "click", "1")
        game.key("ctrl+a", "ctrl+v")
    finally:
        stop_child(holder)
    game.key("ctrl+a")
    # Pressed on the selected text and moved past the drag distance; the drag takes a while to make
    # its data of a quarter of a million units, then the pointer moves over Memo2 in steps and
    # rests there before the release, so that the drop lands where it points.
    pause = "%.2f" % (0.03 * game.scale)
    game.xdotool("mousemove", "--window", game.main, MEMO1[0] - 12, MEMO1[1], "mousedown", "1")
    for x in (MEMO1[0] - 8, MEMO1[0] - 2, MEMO1[0] + 4):
        game.xdotool("mousemove", "--window", game.main, x, MEMO1[1], "sleep", pause)
    game.xdotool("sleep", "%.2f" % game.scale)
    for x in list(range(MEMO1[0] + 10, MEMO2[0] + 1, 6)) + [MEMO2[0] + 1, MEMO2[0], MEMO2[0] + 1, MEMO2[0]]:
        game.xdotool("mousemove", "--window", game.main, x, MEMO2[1], "sleep", pause)
    game.xdotool("sleep", "%.2f" % (0.3 * game.scale), "mouseup", "1")
    game.step("drag from Memo1 onto Memo2")
    memo1, memo2 = (_memo_text(game, point) for point in (MEMO1, MEMO2))
    check(len(memo2) == MEMO_LIMIT, "Memo2 holds %d units after the drop, expected the limit %d"
          % (len(memo2), MEMO_LIMIT))
    check(memo1 == full,
          "Memo1 holds %d units after the drag, expected its %d" % (len(memo1), len(full)))
    finish(game)
