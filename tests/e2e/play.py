"""What several test files do with the game: finish it, read its state, close it in each way the
player can, and replay a whole game as tolmi-odds prints it. A table of cases runs through
cases(): each row a test of its own, named by the row."""

import json
import subprocess

import pytest

from accessibility import ALERT, LABEL, PUSH_BUTTON
from game import EXIT_BUTTON, THROW_BUTTON, CaseFailure, check, winnings


def cases(table):
    """A table of (name, case of a Context) as pytest's parameters of a test `(ctx, case)`."""
    return pytest.mark.parametrize("case", [case for _, case in table], ids=[name for name, _ in table])


FROZEN = "2026-01-01 12:34:56.250"


def close_by_exit_button(game):
    game.click(game.main, EXIT_BUTTON, "the exit button")


def finish(game):
    """Ends a game that a case is done with by its exit button, and checks the clean end."""
    close_by_exit_button(game)
    game.expect_clean_exit()


def as_int(text, what):
    try:
        return int(text)
    except ValueError:
        raise CaseFailure("%s shows %r, not an integer" % (what, text)) from None


def prompt_button(game, prompt, offset, name):
    # OK and Cancel sit side by side, centred under the field, at the bottom of the dialog.
    _, _, width, height = game.client_geometry(prompt)
    game.click(prompt, (width // 2 + offset, height - 25), name)


def press_ok(game, prompt):
    prompt_button(game, prompt, -30, "OK")


def press_cancel(game, prompt):
    prompt_button(game, prompt, +30, "Cancel")


def keys(*keys):
    return lambda game, prompt: game.key(*keys)


def alert_messages(game):
    """The messages of the failure boxes on screen, read through the accessibility bus."""
    return [o["name"] for o in game.accessible_objects() if o["role"] == LABEL and ALERT in o["ancestors"]]


def expect_failure_box(game, caption, message, alone):
    # Before the main window is up the box is the only window; later it stands over it.
    (game.wait_alone if alone else game.wait_window)(caption)
    shown = game.wait("the failure box's message", lambda: alert_messages(game))
    check(shown == [message], "the failure box says %r, expected %r" % (shown, message))


def read_state(game):
    return as_int(game.read_roll(), "the number display"), as_int(game.read_coins(), "the coin field")


def check_throw(before, after, how):
    roll, coins = after
    check(roll >= 111, "%s: the number display shows %d, below the lowest triple" % (how, roll))
    check(after != before, "%s: neither the number display nor the coin field changed" % how)
    expected = before[1] - 1 + winnings(roll)[0]
    check(coins == expected, "%s: %d coins after a roll of %d from %d coins, expected %d"
          % (how, coins, roll, before[1], expected))


def finish_scaled(game, scale):
    game.click(game.main, (round(EXIT_BUTTON[0] * scale), round(EXIT_BUTTON[1] * scale)), "the exit button")
    game.expect_clean_exit()


def close_by_exit_key(game):
    # From the coin field, where the last read left the focus: memos, then the exit button.
    game.key("Tab", "Tab", "Tab", "space")


def close_by_alt_f4(game):
    game.key("alt+F4")


def close_by_window_manager(game):
    game.session.x.close_window(game.main)
    game.step("window manager close request")


def close_by_close_box(game):
    game.click_close_box(game.main)


CLOSE_WAYS = [
    ("the exit button", close_by_exit_button),
    ("the exit button by keyboard", close_by_exit_key),
    ("Alt+F4", close_by_alt_f4),
    ("the window manager's close request", close_by_window_manager),
    ("the close box", close_by_close_box),
]


def play_until_out_of_coins(game, limit=200):
    for _ in range(limit):
        game.throw()
        if game.read_coins() == "0":
            return
    raise CaseFailure("the coins did not run out in %d throws" % limit)


def throw_button_enabled(game):
    return "enabled" in game.accessible_at(THROW_BUTTON, PUSH_BUTTON)["states"]


def owned(game, selection):
    """Whether any X client owns the selection (it answers the TARGETS request)."""
    return game._run(["xclip", "-o", "-selection", selection, "-t", "TARGETS"]).returncode == 0


# The message line's place in the window: the accessible label there is what the player reads.
MESSAGE_LINE = (50, 197)


def replay(ctx, millisecond, stake_text):
    """What tolmi-odds --replay says a game started at that millisecond with that stake does."""
    if ctx.odds is None:
        pytest.skip("the game was built without the odds tool (TOLMI_ODDS=OFF)")
    result = subprocess.run([ctx.odds, "--replay", str(millisecond), "--stake", stake_text, "--json"],
                            capture_output=True, text=True, encoding="utf-8", timeout=30)
    check(result.returncode == 0, "tolmi-odds --replay failed: %s" % result.stderr.strip())
    events = [json.loads(line) for line in result.stdout.splitlines()]
    check(events and events[0]["event"] == "opening" and events[-1]["event"] == "end",
          "tolmi-odds --replay printed no whole game: %r" % result.stdout[-300:])
    return events[0], events[1:-1], events[-1]


def message_line(game):
    """The caption of the smallest label over the message line's place (the window's ground is a
    label too, under everything)."""
    x, y, _, _ = game.client_geometry(game.main)
    px, py = x + MESSAGE_LINE[0], y + MESSAGE_LINE[1]
    covering = [o for o in game.accessible_objects() if o["role"] == LABEL and o["extents"]
                and o["extents"][0] <= px < o["extents"][0] + o["extents"][2]
                and o["extents"][1] <= py < o["extents"][1] + o["extents"][3]]
    check(covering, "no label over the message line in the accessibility tree")
    return min(covering, key=lambda o: o["extents"][2] * o["extents"][3])["name"]


def replay_case(when, keys, stake_text):
    """The real game under a clock frozen at `when`, answered with `keys` (which type
    `stake_text`) and played by clicks to its end, shows every throw the replay prints."""
    def case(ctx):
        # Half a millisecond in: libfaketime turns some fractions (.316) into the millisecond
        # before them, and the game must start inside the one replayed.
        clock = "2026-03-14 " + when + "5"
        millisecond = int(when[0:2]) * 3600000 + int(when[3:5]) * 60000 + int(when[6:8]) * 1000 + int(when[9:12])
        opening, throws, end = replay(ctx, millisecond, stake_text)
        check(opening["time"] == when, "the replay started at %s, not %s" % (opening["time"], when))
        check(end["reason"] == "out of coins", "the replay of %s did not run out of coins: %r" % (when, end))

        game = ctx.launch(frozen_clock=clock, accessible=True)
        game.answer_prompt(*keys)
        check(game.read_coins() == str(opening["coins"]),
              "the window opened with %s coins, the replay with %d" % (game.read_coins(), opening["coins"]))
        for expected in throws:
            game.throw()
            shown = (as_int(game.read_roll(), "the number display"), as_int(game.read_coins(), "the coin field"),
                     message_line(game))
            wanted = (expected["roll"], expected["coins"], expected["message"])
            check(shown == wanted, "throw %d: the window shows roll, coins, message %r; the replay %r"
                  % (expected["throw"], shown, wanted))
        # The replay's last throw left 0 coins: the window's game is over there too.
        game.wait("the throw button to be disabled", lambda: not throw_button_enabled(game))
        finish(game)
    return case


# The default stake by Enter and 50 roubles typed in hexadecimal (10 coins).
REPLAY_STAKES = [("default stake by Enter", ["Return"], "100"),
                 ("$32 typed", ["dollar", "3", "2", "Return"], "$32")]
