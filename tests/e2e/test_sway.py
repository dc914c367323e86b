"""The game on sway, nested in the session's Xvfb: sway's own frame (it offers server-side
decorations), floating and tiled, the game's own frame while sway's `border csd` leaves the frame
to it, the prompt, throws, Alt+F4 (sway passes it on) and the failure box over the window."""

import accessibility
from desktop_cases import (case_failure_box_over_the_window, case_prompt_throws_and_alt_f4, check_one_title_bar)
from game import MAIN_CAPTION, PROMPT_CAPTION, THROW_BUTTON, CaseFailure, check
from test_wayland import CLIENT_TOP, FRAME, check_throw, check_title_bar, launch, launch_to_main_window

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
    _play_the_tile_and_close(game, ctx, main)


def _play_the_tile_and_close(game, ctx, main):
    """The tiled window wears sway's tile bar alone, Enter throws in it, and Alt+F4 ends the game
    with status 0."""
    check_one_title_bar(game, ctx, main, "the tiled window", boxes=3)
    state = game.state()
    game.key("Return")
    check_throw(state, game.wait_state_change(state), "Enter in the tile")
    game.key("alt+F4")
    game.expect_clean_exit()


def _drawn_size(ctx, game, caption):
    """The size of the surface the game draws for its window `caption`, as the game tells it
    (sway's account of a tile gives the tile's)."""
    for found in accessibility.objects(ctx.session.env, game.pid):
        if found["role"] in (accessibility.FRAME, accessibility.DIALOG) and found["name"] == caption and found["extents"]:
            return tuple(found["extents"][2:4])
    return None


def _frame_switched(game, ctx, command, caption, client, boxes):
    """Gives sway `command` for the game's window captioned `caption`, whose client area is
    `client` (width, height), and checks that exactly one frame shows then: under `border csd`
    the game's own around the client area (sway draws none), else sway's alone (none of the
    game's inside it), and the surface exactly as large as that frame needs."""
    ctx.session.swaymsg("[pid=%d]" % game.pid, *command.split())
    game.step("swaymsg " + command)
    own = command == "border csd"
    surface = (client[0] + 2 * FRAME, client[1] + CLIENT_TOP + FRAME) if own else client

    def switched():
        for window in game.windows():
            if (window["caption"] == caption and (window["title_bar"] == 0) == own
                    and (window["width"], window["height"]) == surface and _drawn_size(ctx, game, caption) == surface):
                return window
        return None

    try:
        window = game.wait("%s's surface to be %dx%d under sway's %s" % ((caption,) + surface + (command,)), switched)
    except CaseFailure as failure:
        raise CaseFailure("%s; the game's windows: %s, drawn %s" % (failure, game.windows(),
                                                                  _drawn_size(ctx, game, caption))) from None
    if own:
        check_title_bar(game, ctx, window, "'%s' under %s" % (caption, command), boxes)
        game.client_offset = (FRAME, CLIENT_TOP)
    else:
        window = check_one_title_bar(game, ctx, window, "'%s' under %s" % (caption, command), boxes)
        game.client_offset = (0, 0)
    return window


def test_frame_follows_the_border_command(ctx):
    """sway changes its mind at run time: `border csd` leaves the frame to the game, which shows
    its own classic frame, `border normal` takes it back and the game's goes; tiling takes it back
    too. Each time one frame shows, the client area keeps its size and the game plays on; Alt+F4
    then ends it with status 0."""
    game = launch(ctx)
    prompt = game.wait_alone(PROMPT_CAPTION)
    client = prompt["width"], prompt["height"]
    for command in ("border csd", "border normal"):
        _frame_switched(game, ctx, command, PROMPT_CAPTION, client, boxes=1)
    game.key("Return")
    main = game.wait_alone(MAIN_CAPTION)
    check((main["width"], main["height"]) == (305, 345), "the client area is %dx%d, expected 305x345"
          % (main["width"], main["height"]))
    for command in ("border csd", "border normal", "border csd"):
        main = _frame_switched(game, ctx, command, MAIN_CAPTION, (305, 345), boxes=3)
        state = game.state()
        game.key("Return")
        check_throw(state, game.wait_state_change(state), "Enter under sway's %s" % command)
    state = game.state()
    game.click(main, THROW_BUTTON, "the throw button inside the game's own frame")
    check_throw(state, game.wait_state_change(state), "a click inside the game's own frame")
    # Tiled, sway draws the frame again: its bar over the tile, the game's gone.
    ctx.session.swaymsg("[pid=%d]" % game.pid, "floating", "disable")
    game.step("tile the window")
    main = game.wait("the tiled window to give up its own frame", lambda: next(
        (w for w in game.windows() if not w["floating"] and _drawn_size(ctx, game, MAIN_CAPTION) == (305, 345)), None))
    game.client_offset = (0, 0)
    _play_the_tile_and_close(game, ctx, main)
