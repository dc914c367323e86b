"""The same millisecond of the UTC day gives the same game."""

from game import check
from play import finish, read_state


def _play_frozen(ctx, when, throws=6):
    game = ctx.launch(frozen_clock=when)
    game.open_game()
    seen = []
    for _ in range(throws):
        game.throw()
        seen.append(read_state(game))
    finish(game)
    return seen


def test_same_millisecond_same_game(ctx):
    first = _play_frozen(ctx, "2026-01-01 12:34:56.250")
    again = _play_frozen(ctx, "2026-01-01 12:34:56.250")
    check(again == first, "two runs at the same moment differ: %s and %s" % (first, again))
    other_date = _play_frozen(ctx, "2031-07-15 12:34:56.250")
    check(other_date == first, "the same millisecond of another day differs: %s and %s" % (first, other_date))
    # The seed does follow the clock: a quarter second later the throws differ.
    later = _play_frozen(ctx, "2026-01-01 12:34:56.500")
    check(later != first, "a run 250 ms later threw the same: %s" % later)
