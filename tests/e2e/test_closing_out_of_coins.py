"""Out of coins: the throw button takes nothing, and every way of closing works."""

import pytest

from accessibility import LABEL, PUSH_BUTTON
from game import EXIT_BUTTON, OUT_OF_COINS, check
from play import CLOSE_WAYS, FROZEN, play_until_out_of_coins, throw_button_enabled

SESSION = "x+accessibility"


def _exit_button_focused(game):
    return "focused" in game.accessible_at(EXIT_BUTTON, PUSH_BUTTON)["states"]


@pytest.mark.parametrize("close", [close for _, close in CLOSE_WAYS], ids=[name for name, _ in CLOSE_WAYS])
def test_close_out_of_coins(ctx, close):
    game = ctx.launch(frozen_clock=FROZEN, accessible=True)
    game.answer_prompt("5", "Return")
    check(game.read_coins() == "1", "a stake of 5 did not give 1 coin")
    play_until_out_of_coins(game)
    game.wait("the throw button to be disabled", lambda: not throw_button_enabled(game))
    labels = [o["name"] for o in game.accessible_objects() if o["role"] == LABEL]
    check(OUT_OF_COINS in labels, "no out-of-coins message among %r" % labels)
    # The disabled button takes no click, and the keyboard passes it by.
    state = (game.read_roll(), game.read_coins())
    game.throw()
    game.key("shift+Tab", "shift+Tab")
    check(_exit_button_focused(game), "Shift+Tab from the number display did not skip the throw button")
    game.key("Tab", "Return", "space")  # back past the throw button into the number display
    check((game.read_roll(), game.read_coins()) == state, "a throw happened after the coins ran out")
    close(game)
    game.expect_clean_exit()
