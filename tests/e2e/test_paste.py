"""Pasting with nothing on the clipboard or the selection."""

import pytest

from game import check
from play import finish, owned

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
