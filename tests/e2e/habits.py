"""End-to-end cases for the habits players really have and the signals a desktop sends: pasting
with nothing on the clipboard, keys held down or pressed with modifiers, minimising, long and
mixed-direction texts in the failure box, and the end of a run by a signal."""

from game import EXIT_BUTTON, MAIN_CAPTION, CaseFailure, check

MEMO1 = (225, 60)
MEMO2 = (270, 60)
MEMO1_TEXT = "111\n222\n333\n444\n555\n666\n777\n888"
MEMO2_TEXT = "x 1\nx 2\nx 5\nx 10\nx 15\nx 20\nx 30\nx 40"


def _owned(game, selection):
    """Whether any X client owns the selection (it answers the TARGETS request)."""
    return game._run(["xclip", "-o", "-selection", selection, "-t", "TARGETS"]).returncode == 0


def _read_memo(game, point, name):
    text = game.copy_text("mousemove", "--window", game.main, point[0], point[1], "click", "1",
                          "key", "--delay", "20", "ctrl+a", "ctrl+c")
    game.step("%s holds %r" % (name, text))
    return text


# --- pasting with no clipboard owner -------------------------------------------------------------

def _paste_keys(keys):
    def paste(game, point):
        game.xdotool("mousemove", "--window", game.main, point[0], point[1], "click", "1")
        game.key(*keys)
    return paste


def _paste_middle(game, point):
    game.xdotool("mousemove", "--window", game.main, point[0], point[1], "click", "2")
    game.step("middle click")


PASTE_ROADS = [
    ("Ctrl+V", "clipboard", _paste_keys(["ctrl+v"])),
    ("Shift+Insert", "clipboard", _paste_keys(["shift+Insert"])),
    ("Ctrl+Shift+Insert", "clipboard", _paste_keys(["ctrl+shift+Insert"])),
    ("the middle button", "primary", _paste_middle),
]


def _paste_case(selection, paste):
    def case(ctx):
        game = ctx.launch()
        game.open_game()
        check(not _owned(game, selection), "something owns the %s selection before the pastes" % selection)
        # Both pastes first: reading a memo makes the game own the clipboard and the selection.
        paste(game, MEMO1)
        paste(game, MEMO2)
        # The reads reach the game after the pastes: a game that crashed on one is gone.
        for point, name, text in ((MEMO1, "Memo1", MEMO1_TEXT), (MEMO2, "Memo2", MEMO2_TEXT)):
            check(game.process.poll() is None, "the game ended on a paste (status %s)" % game.process.poll())
            shown = _read_memo(game, point, name)
            check(shown == text, "%s holds %r after the paste, expected %r" % (name, shown, text))
        game.click(game.main, EXIT_BUTTON, "the exit button")
        game.expect_clean_exit()
    return case


PASTE = [("paste with no owner: " + name, _paste_case(selection, paste)) for name, selection, paste in PASTE_ROADS]


GROUPS = {
    "paste": (PASTE, True, False),
}
