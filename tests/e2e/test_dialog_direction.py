"""The stake prompt and the failure box keep their left-to-right order on a right-to-left
desktop: OK left of Cancel, the error icon left of the message."""

import os

from accessibility import ALERT, DIALOG, IMAGE, LABEL, PUSH_BUTTON
from game import FAILURE_CAPTION, MAIN_CAPTION, PROMPT_CAPTION, check
from play import cases, finish

SESSION = "x+accessibility"


def _left_of(game, first, second, where):
    """Checks that the accessible object `first` of the window `where` stands left of `second`;
    each is (role, name)."""
    found = {}
    for o in game.accessible_objects():
        if (o["role"], o["name"]) in (first, second) and where in o["ancestors"] and o["extents"]:
            found[(o["role"], o["name"])] = o["extents"]
    check(first in found and second in found, "no %r and %r in the %s: %r" % (first, second, where, found))
    check(found[first][0] + found[first][2] <= found[second][0],
          "%r at %r is not left of %r at %r" % (first, found[first], second, found[second]))


def _direction_case(reverse=False, env=None):
    def case(ctx):
        program = ctx.program
        if reverse:
            # Qt's own option, given through a script that becomes the program (the same process).
            program = os.path.join(ctx.workdir, "tolmi-reverse")
            with open(program, "w") as script:
                script.write('#!/bin/sh\nexec "%s" -reverse\n' % ctx.program)
            os.chmod(program, 0o755)
        game = ctx.launch(program=program, accessible=True, env=env)
        game.wait_alone(PROMPT_CAPTION)
        if reverse:
            with open("/proc/%d/cmdline" % game.pid, "rb") as cmdline:
                check(b"-reverse" in cmdline.read().split(b"\0"), "the game was not started with -reverse")
        _left_of(game, (PUSH_BUTTON, "OK"), (PUSH_BUTTON, "Cancel"), DIALOG)
        game.key("a", "Return")
        game.wait_alone(FAILURE_CAPTION)
        _left_of(game, (IMAGE, ""), (LABEL, "'a' is not a valid integer value."), ALERT)
        game.key("Return")
        game.main = game.wait_alone(MAIN_CAPTION)
        finish(game)
    return case


DIRECTIONS = [
    ("-reverse", _direction_case(reverse=True)),
    ("a right-to-left locale", _direction_case(env={"LANG": "he_IL.UTF-8", "LC_ALL": "he_IL.UTF-8",
                                                    "LANGUAGE": "he"})),
]


@cases(DIRECTIONS)
def test_dialogs_keep_their_order(ctx, case):
    case(ctx)
