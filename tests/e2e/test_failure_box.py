"""The failure box of a stake that is no number, and of a throw after it."""

import os
import shutil

from game import FAILURE_CAPTION, MAIN_CAPTION, PROMPT_CAPTION, check
from play import cases, expect_failure_box, finish

SESSION = "x+accessibility"


def _failed_opening_case(typed, message, program_name=None, caption=FAILURE_CAPTION):
    def case(ctx):
        program = ctx.program
        if program_name is not None:
            program = os.path.join(ctx.workdir, program_name)
            shutil.copy2(ctx.program, program)
        game = ctx.launch(program=program, accessible=True)
        game.wait_alone(PROMPT_CAPTION)
        game.key(*typed)
        game.key("Return")
        # The box comes before the main window, captioned with the application title.
        expect_failure_box(game, caption, message, alone=True)
        game.key("Return")
        game.main = game.wait_alone(MAIN_CAPTION)
        check(game.read_roll() == "777", "the number display does not show 777 after a failed opening")
        check(game.read_coins() == "Edit3", "the coin field lost its designed text after a failed opening")
        # A throw now fails on the coin field's text, and the window takes input again after it.
        game.throw()
        expect_failure_box(game, caption, "'Edit3' is not a valid integer value.", alone=False)
        game.key("Return")
        game.main = game.wait_alone(MAIN_CAPTION)
        check(game.read_roll() == "777", "a failed throw changed the number display")
        check(game.read_coins() == "Edit3", "a failed throw changed the coin field")
        finish(game)
    return case


FAILURE_BOX = [
    ("failure: stake abc", _failed_opening_case(["a", "b", "c"], "'abc' is not a valid integer value.")),
    ("failure: emptied stake", _failed_opening_case(["BackSpace"], "'' is not a valid integer value.")),
    ("failure: the box is captioned Game for GAME.big",
     _failed_opening_case(["a", "b", "c"], "'abc' is not a valid integer value.", "GAME.big", "Game")),
    ("failure: the box is captioned Ёлка for ЁЛКА.big",
     _failed_opening_case(["a", "b", "c"], "'abc' is not a valid integer value.", "ЁЛКА.big", "Ёлка")),
    # A name that starts with "." gives the empty title: the caption is empty, not the file's name.
    ("failure: an empty caption for .hidden",
     _failed_opening_case(["a", "b", "c"], "'abc' is not a valid integer value.", ".hidden", "")),
]


@cases(FAILURE_BOX)
def test_failure_box(ctx, case):
    case(ctx)


def _shown_top_levels(game):
    result = game._run(["xdotool", "search", "--onlyvisible", "--maxdepth", "1", ""])
    return set(result.stdout.split())


def test_window_menu_close_dismisses_only_the_box(ctx):
    """Close from the window manager's menu while a throw's failure box is up, after the main
    window was asked twice to come forward (the box stays in front of it), closes the box only:
    the game goes on."""
    game = ctx.launch(accessible=True)
    game.wait_alone(PROMPT_CAPTION)
    game.key("a", "b", "c", "Return")
    expect_failure_box(game, FAILURE_CAPTION, "'abc' is not a valid integer value.", alone=True)
    game.key("Return")
    game.main = game.wait_alone(MAIN_CAPTION)
    game.throw()
    expect_failure_box(game, FAILURE_CAPTION, "'Edit3' is not a valid integer value.", alone=False)
    for _ in range(2):
        game.session.x.activate(game.main)
    game.step("the main window asked twice to come forward")
    before = _shown_top_levels(game)
    game.key("alt+space")
    game.wait("openbox's window menu", lambda: _shown_top_levels(game) - before)
    game.key("c")
    game.main = game.wait_alone(MAIN_CAPTION)
    check(game.process.poll() is None, "the game ended (status %s)" % game.process.poll())
    check(game.read_coins() == "Edit3", "the coin field changed")
    finish(game)
