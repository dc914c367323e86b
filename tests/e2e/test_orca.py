"""The game played by ear, by keyboard alone, with a real screen reader: Orca (orca.py), whose
debug log says what it speaks.

A short game whose every throw the odds tool's replay predicts (the clock frozen at its moment):
the prompt and its field, heard whole; each throw's roll, coins and message, heard once, as one
utterance, and nothing else but Orca's echo of the key; before the last throw each field of the
window in turn, heard whole, with word moves in it (Qt 6.4 never came back from them at the end
of a text), after which the game still answers; the last coin's «У вас нет монет!», after which
the focus is on the roll and four Tabs reach the exit button. Then a stake
that is no number: the failure box heard once. What Orca said in the whole game is written to
orca-speech.txt in the artefact folder.
"""

import os
import re

import pytest

import orca
from game import MAIN_CAPTION, ROLL_NAME, CaseFailure, check
from play import finish, replay

SESSION = "x"
SESSION_BUS = False  # the screen reader's session brings its own buses
TIME_LIMIT = 240
# Qt leaks the key events that its AT-SPI bridge holds for the screen reader (tests/lsan.supp);
# only the full unwinder finds the frame that is suppressed (as in test_screen_reader.py).
SANITIZED_ENVIRONMENT = "LSAN_OPTIONS=string_append::fast_unwind_on_malloc=0"

# A game of four throws at 15 roubles (3 coins): a loss, a 111 win, a loss, the last coin.
MOMENT = "12:35:03.750"
STAKE_KEYS = ["1", "5"]
STAKE = "15"
# Orca's echo of the keys pressed (it may come late, on a slow build).
KEY_ECHO = re.compile(r"^((левый|правый|left|right)\s+)?(return|enter|табуляция|tab|shift|control|alt)\s*$",
                      re.IGNORECASE)


def announcement(throw):
    return "Число броска %d, Ваши монеты %d, %s" % (throw["roll"], throw["coins"], throw["message"])


@pytest.fixture(scope="module")
def reader(session, workdir):
    missing = orca.missing_tools()
    problem = "missing " + ", ".join(missing) if missing else orca.namespace_problem()
    if problem:
        from conftest import skip_or_fail
        skip_or_fail(problem)
    log = open(os.path.join(workdir, "orca.log"), "ab")
    # The session's environment gets the screen reader's buses: the game and the tools use them.
    listening = orca.OrcaSession(session.env, log, keep_in=workdir)
    try:
        listening.start_orca()
        yield listening
    finally:
        listening.close()
        log.close()


class Ear:
    """What Orca says from a mark on; waits for an utterance with a wanted property."""

    def __init__(self, reader, scale):
        self.reader = reader
        self.scale = scale
        self.mark()

    def mark(self):
        self.start = len(self.reader.spoken())

    def since(self):
        return self.reader.spoken()[self.start:]

    # Bounds only: a busy Orca (Orca 48 on a loaded machine) runs seconds behind the game.
    def wait_for(self, what, matches, timeout=30.0):
        found = self.reader.speech_after(self.start, lambda said: any(map(matches, said)), timeout * self.scale)
        check(any(map(matches, found)), "Orca did not say %s within %.0f s; it said %r" % (what, timeout, found))
        return found


def presents_the_roll(utterance, roll):
    return (utterance.startswith(ROLL_NAME) or heard_whole(str(roll))(utterance)
            or utterance.startswith("Выигрыш, когда число равно"))


def heard_whole(value):
    """An utterance that begins with the whole value (Orca once said "22 выделен" for 227)."""
    pattern = re.compile(r"^%s(\s|\.|,|$)" % re.escape(value))
    return lambda said: pattern.match(said) is not None


def game_answers(game, ctx):
    """The game answers the accessibility bus at once and still runs."""
    check(game.process.poll() is None, "the game ended (status %s)" % game.process.returncode)
    try:
        objects = game.accessible_objects()
    except Exception as failure:
        raise CaseFailure("the game did not answer the accessibility bus: %s" % failure) from None
    check(objects, "the game shows nothing in the accessibility tree")


def tour_field(game, ear, ctx, value, what):
    """Tab into a field, hear it whole, move by words (left, right, to the end) and hear the game
    answer."""
    ear.mark()
    game.key("Tab")
    ear.wait_for("%s whole (%r)" % (what, value), heard_whole(value))
    for move in ("ctrl+Left", "ctrl+Right", "ctrl+Right", "ctrl+End", "ctrl+Left"):
        game.key(move)
    game_answers(game, ctx)


def test_a_short_game_by_ear(ctx, reader, request):
    millisecond = int(MOMENT[0:2]) * 3600000 + int(MOMENT[3:5]) * 60000 + int(MOMENT[6:8]) * 1000 + int(MOMENT[9:12])
    opening, throws, end = replay(ctx, millisecond, STAKE)
    check(end["reason"] == "out of coins" and len(throws) >= 2, "the replay is no short whole game: %r" % end)
    ear = Ear(reader, ctx.wait_scale)
    first = ear.start
    game = ctx.launch(frozen_clock="2026-03-14 " + MOMENT + "5")
    try:
        ear.wait_for("the prompt's caption", lambda said: "Добро пожаловать!" in said)
        ear.wait_for("the prompt's field whole", heard_whole("100"))
        game.key("ctrl+Right", "ctrl+Left", "ctrl+End")
        game_answers(game, ctx)
        game.key("ctrl+a", *STAKE_KEYS)  # the word moves left the default unselected
        ear.mark()
        game.key("Return")
        ear.wait_for("the main window", lambda said: said.startswith(MAIN_CAPTION))
        # Orca goes on to the focused throw button (on a busy machine it may skip that): the throws
        # start once it is quiet.
        reader.wait_quiet(1.0 * ctx.wait_scale)
        for index, throw in enumerate(throws):
            if index == len(throws) - 1:
                before = throws[index - 1]
                tour_field(game, ear, ctx, str(before["roll"]), "the roll")
                tour_field(game, ear, ctx, str(before["coins"]), "the coins")
                game.key("shift+Tab", "shift+Tab")
                reader.wait_quiet(2.0 * ctx.wait_scale)
            want = announcement(throw)
            ear.mark()
            game.key("Return")
            said = ear.wait_for("throw %d as %r" % (throw["throw"], want), lambda said: said == want)
            check(said.count(want) == 1, "throw %d was said %d times: %r" % (throw["throw"], said.count(want), said))
            # What the throw made Orca say follows its echo of the key; a busy Orca may still be
            # finishing what came before.
            echoes = [index for index, utterance in enumerate(said) if utterance.strip().lower() == "return"]
            caused = said[echoes[0] + 1:] if echoes else said
            noise = [utterance for utterance in caused if utterance != want and not KEY_ECHO.match(utterance)]
            if index == len(throws) - 1:
                # The last throw disables the button and the focus goes on to the roll: Orca 48
                # presents that field (its name, the roll, its description) before the news.
                noise = [utterance for utterance in noise if not presents_the_roll(utterance, throw["roll"])]
                check(said[-1] == want, "the last throw's news was not the last word: %r" % said)
            check(not noise, "throw %d: Orca also said %r" % (throw["throw"], noise))
        check(throws[-1]["message"] == "У вас нет монет!", "the replay's game does not end out of coins")
        game_answers(game, ctx)
        # The focus went on to the roll: four Tabs on (coins, pay table, pay table) is the exit.
        ear.mark()
        game.key("Tab", "Tab", "Tab", "Tab")
        ear.wait_for("the exit button", lambda said: said.startswith("Выход"))
        transcript = reader.spoken()[first:]
        game.key("Return")
        game.expect_clean_exit()
    finally:
        artefacts = request.config.getoption("artefacts")
        if artefacts:
            with open(os.path.join(artefacts, "orca-speech.txt"), "w", encoding="utf-8") as out:
                out.write("\n".join(reader.spoken()[first:]) + "\n")
    print("\nWhat Orca said:\n  " + "\n  ".join(transcript))


def test_the_failure_box_is_heard_once(ctx, reader):
    message = "'abc' is not a valid integer value."
    ear = Ear(reader, ctx.wait_scale)
    game = ctx.launch()
    # The prompt (its field was heard whole in the game above; Orca 48 coming from the game
    # that ended may name only the dialog), then the stake once Orca is quiet.
    ear.wait_for("the prompt", lambda said: "Добро пожаловать!" in said)
    reader.wait_quiet(1.0 * ctx.wait_scale)
    game.key("a", "b", "c")
    ear.mark()
    game.key("Return")
    said = ear.wait_for("the failure box's message", lambda said: message in said)
    said = reader.speech_after(ear.start, lambda _: False, 1.0 * ctx.wait_scale)
    check(sum(message in utterance for utterance in said) == 1, "the box's message was said %d times: %r"
          % (sum(message in utterance for utterance in said), said))
    game.key("Return")
    game.main = game.wait_alone(MAIN_CAPTION)
    finish(game)
