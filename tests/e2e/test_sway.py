"""The game on sway, nested in the session's Xvfb: sway's own frame (it offers server-side
decorations), floating and tiled, the prompt, throws, Alt+F4 (sway passes it on) and the
failure box over the window."""

from desktop_cases import (case_failure_box_over_the_window, case_prompt_throws_and_alt_f4, check_one_title_bar)
from game import MAIN_CAPTION, check
from test_wayland import check_throw, launch_to_main_window

SESSION = "wayland+sway"
SANITIZED_ENVIRONMENT = "ASAN_OPTIONS=set:detect_leaks=0:abort_on_error=1"


def test_prompt_throws_and_alt_f4(ctx):
    case_prompt_throws_and_alt_f4(ctx)


def test_failure_box_over_the_window(ctx):
    case_failure_box_over_the_window(ctx)


def test_tiled(ctx):
    """Tiled, the window wears sway's title bar alone and still plays."""
    game, main = launch_to_main_window(ctx)
    check(main["floating"], "the fixed-size window opened tiled: %s" % main)
    ctx.session.swaymsg("[pid=%d]" % game.pid, "floating", "disable")
    game.step("tile the window")
    main = game.wait("the window to be tiled",
                     lambda: next((w for w in game.windows() if not w["floating"] and w["caption"] == MAIN_CAPTION), None))
    check_one_title_bar(game, ctx, main, "the tiled window", boxes=3)
    state = game.state()
    game.key("Return")
    check_throw(state, game.wait_state_change(state), "Enter in the tile")
    game.key("alt+F4")
    game.expect_clean_exit()
