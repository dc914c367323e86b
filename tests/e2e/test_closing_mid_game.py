"""Every way of closing the window in the middle of a game ends the run cleanly."""

import pytest

from game import check
from play import CLOSE_WAYS, as_int


@pytest.mark.parametrize("close", [close for _, close in CLOSE_WAYS], ids=[name for name, _ in CLOSE_WAYS])
def test_close_mid_game(ctx, close):
    game = ctx.launch()
    game.open_game()
    for _ in range(3):
        game.throw()
    check(as_int(game.read_coins(), "the coin field") > 0, "the game is over after three throws")
    close(game)
    game.expect_clean_exit()
