"""The real game started at a frozen moment, played by clicks to its end, shows every throw that
tolmi-odds --replay prints for that moment and stake: each moment at each stake of REPLAY_STAKES."""

import pytest

from play import REPLAY_STAKES, replay_case

SESSION = "x+accessibility"
TIME_LIMIT = 240  # for each replayed game, played to its end and every throw read back
SHARDS = 6  # the six games at once, each in a session of its own

MOMENTS = [
    ("first millisecond of the UTC day", "00:00:00.000"),
    ("a first throw that wins at both stakes", "12:34:56.316"),
    ("last millisecond of the UTC day", "23:59:59.999"),
]


@pytest.mark.parametrize("when", [moment for _, moment in MOMENTS], ids=[name for name, _ in MOMENTS])
@pytest.mark.parametrize("keys, stake_text", [row[1:] for row in REPLAY_STAKES], ids=[row[0] for row in REPLAY_STAKES])
def test_replay(ctx, when, keys, stake_text):
    replay_case(when, keys, stake_text)(ctx)
