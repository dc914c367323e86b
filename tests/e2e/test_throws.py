"""Throws by every key and the mouse, and the keys that must not throw."""

from game import check
from play import FROZEN, check_throw, finish, read_state


def _focus_throw_button(game):
    # The last read left the focus in the coin field; the throw button is two steps back.
    game.key("shift+Tab", "shift+Tab")


def test_throws(ctx):
    game = ctx.launch(frozen_clock=FROZEN)
    game.open_game()
    # The throw button has the focus when the window comes up.
    game.key("Return")
    state = read_state(game)
    check_throw((777, 20), state, "Enter on the first focus")
    ways = [
        ("space", lambda: (_focus_throw_button(game), game.key("space"))),
        ("keypad Enter", lambda: (_focus_throw_button(game), game.key("KP_Enter"))),
        ("a mouse click", game.throw),
        ("Enter", lambda: (_focus_throw_button(game), game.key("Return"))),
        ("a second mouse click", game.throw),
    ]
    for how, throw in ways:
        throw()
        after = read_state(game)
        check_throw(state, after, how)
        state = after
    finish(game)


def test_keys_that_do_not_throw(ctx):
    game = ctx.launch(frozen_clock=FROZEN)
    game.open_game()
    game.throw()
    state = read_state(game)
    presses = [
        ("Shift+Enter on the throw button", ["shift+Tab", "shift+Tab", "shift+Return"]),
        ("Ctrl+Enter on the throw button", ["shift+Tab", "shift+Tab", "ctrl+Return"]),
        ("Shift+space on the throw button", ["shift+Tab", "shift+Tab", "shift+space"]),
        ("Ctrl+space on the throw button", ["shift+Tab", "shift+Tab", "ctrl+space"]),
        ("Enter in the number display", ["shift+Tab", "Return"]),
        ("Enter in the coin field", ["Return", "space"]),
        ("Esc", ["Escape"]),
    ]
    for what, keys in presses:
        game.key(*keys)
        after = read_state(game)
        check(after == state, "%s threw: %s became %s" % (what, state, after))
    # The button still throws afterwards.
    game.throw()
    check_throw(state, read_state(game), "a click after the keys")
    finish(game)
