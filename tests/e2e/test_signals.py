"""A desktop's signals end the run with status 0, wherever the player is."""

import signal

import pytest

from game import FAILURE_CAPTION, MAIN_CAPTION, PROMPT_CAPTION, check


def _at_prompt(game):
    game.wait_alone(PROMPT_CAPTION)


def _at_opening_failure(game):
    game.wait_alone(PROMPT_CAPTION)
    game.type("abc")
    game.key("Return")
    game.wait_alone(FAILURE_CAPTION)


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
    game.wait_window(FAILURE_CAPTION)


SIGNAL_STATES = [
    ("the stake prompt", _at_prompt),
    ("the failure box of the opening", _at_opening_failure),
    ("the main window", _in_the_window),
    ("a failure box over the main window", _at_throw_failure),
]


@pytest.mark.parametrize("number", [signal.SIGTERM, signal.SIGINT, signal.SIGHUP], ids=lambda n: signal.Signals(n).name)
@pytest.mark.parametrize("reach", [reach for _, reach in SIGNAL_STATES], ids=[name for name, _ in SIGNAL_STATES])
def test_signal_ends_the_run(ctx, number, reach):
    game = ctx.launch()
    reach(game)
    game.process.send_signal(number)
    game.step("signal %d" % number)
    game.expect_clean_exit()
