"""The real game started at a moment drawn at random, under a frozen clock: the first four rolls
its window shows, given to tolmi-odds --find-start with the stake typed, name that moment among
every millisecond of the UTC day."""

import json
import random
import subprocess

import pytest

from game import check
from play import as_int, finish

SESSION = "x+accessibility"
TIME_LIMIT = 240  # three games of four throws, and three searches of the whole day

# The stake as typed into the prompt, by the keys that type it.
STAKES = [("default stake by Enter", ["Return"], "100"),
          ("$32 typed", ["dollar", "3", "2", "Return"], "$32"),
          ("250 typed", ["2", "5", "0", "Return"], "250")]
ROLLS_SEEN = 4


def format_time(millisecond):
    seconds, ms = divmod(millisecond, 1000)
    minutes, s = divmod(seconds, 60)
    return "%02d:%02d:%02d.%03d" % (minutes // 60, minutes % 60, s, ms)


@pytest.mark.parametrize("keys, stake_text", [row[1:] for row in STAKES], ids=[row[0] for row in STAKES])
def test_four_rolls_name_the_moment(ctx, keys, stake_text):
    if ctx.odds is None:
        pytest.skip("the game was built without the odds tool (TOLMI_ODDS=OFF)")
    millisecond = random.randrange(86_400_000)
    when = format_time(millisecond)
    print("the game starts at %s UTC (millisecond %d), stake text %r" % (when, millisecond, stake_text))
    # Half a millisecond in: libfaketime turns some fractions into the millisecond before them.
    game = ctx.launch(frozen_clock="2026-03-14 " + when + "5", accessible=True)
    game.answer_prompt(*keys)
    rolls = []
    for _ in range(ROLLS_SEEN):
        game.throw()
        rolls.append(as_int(game.read_roll(), "the number display"))
    finish(game)

    command = [ctx.odds, "--find-start", ",".join(map(str, rolls)), "--stake", stake_text, "--throws",
               str(ROLLS_SEEN), "--json"]
    print("the window showed %s; %s" % (rolls, " ".join(command[1:])))
    result = subprocess.run(command, capture_output=True, text=True, encoding="utf-8", timeout=120)
    check(result.returncode == 0, "no start moment fits %s: %s" % (rolls, result.stderr.strip()))
    events = [json.loads(line) for line in result.stdout.splitlines()]
    starts = [event["seed"] for event in events if event["event"] == "start"]
    print("found: %s" % ", ".join(format_time(seed) for seed in starts))
    check(millisecond in starts, "the search found %s, not the moment %s" % (starts, when))
    # Four rolls seldom fit a second moment; when they fit this one alone, its replay follows
    # and plays the rolls the window showed.
    if len(starts) == 1:
        replayed = [event["roll"] for event in events if event["event"] == "throw"]
        check(replayed == rolls, "the replay of the moment found plays %s, the window showed %s" % (replayed, rolls))
