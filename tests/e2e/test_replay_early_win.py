"""The real game started at a moment whose first throw wins at both stakes, played by clicks to its end, shows every throw
that tolmi-odds --replay prints for that moment and stake."""

import pytest

from play import REPLAY_STAKES, replay_case

SESSION = "x+accessibility"
TIME_LIMIT = 240  # a replayed game is played to its end, reading every throw back


@pytest.mark.parametrize("keys, stake_text", [row[1:] for row in REPLAY_STAKES], ids=[row[0] for row in REPLAY_STAKES])
def test_replay(ctx, keys, stake_text):
    replay_case("12:34:56.316", keys, stake_text)(ctx)
