"""Whose frame the game wears where the compositor offers server-side decorations, whenever it
chooses: weston with the input module offering them (see tests/wayland/input_module.c) and
choosing to draw the frame at once unasked (as sway), only once the game has said what it prefers
(as KDE's kwin), or never (which the protocol allows). Each row: exactly one frame on the prompt
and the main window from their first frame on, the compositor's where it chose to draw it, else
the game's own, and the client area 305 x 345; Alt+F4 then ends the game with status 0."""

import pytest

from game import MAIN_CAPTION, PROMPT_CAPTION, check
from test_wayland import FRAME, NAVY, _pixel, check_throw, check_title_bar, client_size, launch

SESSION = "wayland"
SANITIZED_ENVIRONMENT = "ASAN_OPTIONS=set:detect_leaks=0:abort_on_error=1:allocator_release_to_os_interval_ms=-1"

FRAME_CHOICES = [
    pytest.param("unasked", True, id="configures unasked: the compositor's frame"),
    pytest.param("asked", True, id="configures only after set_mode or unset_mode: the compositor's frame"),
    pytest.param("never", False, id="never configures: the game's own frame"),
]


def _one_frame(game, ctx, window, what, compositors, boxes):
    """Exactly one frame round `window`, from its first frame on: the compositor's (chosen, and no
    bar of the game's drawn) or the game's own (not chosen, and the game's bar drawn). Returns the
    client area's size."""
    check(window["compositor_frame"] == compositors, "%s: the compositor %s its frame, expected %s"
          % (what, "chose to draw" if window["compositor_frame"] else "did not choose", "it" if compositors else "not"))
    if compositors:
        _, _, rows = ctx.session.screenshot()
        bar = [_pixel(rows, window["x"] + FRAME + dx, window["y"] + FRAME + 2) for dx in (0, 40, 80)]
        check(NAVY not in bar, "%s shows a title bar of the game's own inside the compositor's frame" % what)
        client = window["width"], window["height"]
    else:
        check_title_bar(game, ctx, window, what, boxes)
        client = client_size(window)
    check(window["first_frame"] == (window["width"], window["height"]),
          "%s's first frame was %dx%d, and the window is %dx%d: it changed its frame after showing"
          % ((what,) + window["first_frame"] + (window["width"], window["height"])))
    game.step("%s: one frame, the %s, from the first frame on" % (what, "compositor's" if compositors else "game's own"))
    return client


@pytest.mark.parametrize("when, compositors", FRAME_CHOICES)
def test_one_frame_whenever_the_compositor_chooses(ctx, when, compositors):
    ctx.session.decorations(when)
    game = launch(ctx)
    if compositors:
        game.client_offset = (0, 0)
    prompt = game.wait_alone(PROMPT_CAPTION)
    _one_frame(game, ctx, prompt, "the prompt", compositors, boxes=1)
    game.key("Return")
    main = game.wait_alone(MAIN_CAPTION)
    client = _one_frame(game, ctx, main, "the window", compositors, boxes=3)
    check(client == (305, 345), "the client area is %dx%d, expected 305x345" % client)
    state = game.state()
    game.key("Return")
    check_throw(state, game.wait_state_change(state), "Enter")
    game.key("alt+F4")
    game.expect_clean_exit()
