"""The cases every nested Wayland desktop plays (test_mutter_wayland.py, test_sway.py,
test_kwin_wayland.py), with the Wayland test's game: the prompt, throws by real keys and clicks,
one title bar (the compositor's where it offers one, the game's own elsewhere), Alt+F4, the own
frame's menu Close and minimise, and the failure box over the window."""

from game import COINS_NAME, FAILURE_CAPTION, MAIN_CAPTION, PROMPT_CAPTION, THROW_BUTTON, CaseFailure, check
from test_wayland import (BAR_HEIGHT, FRAME, NAVY, _box_of, _pixel, check_throw, check_title_bar, client_size,
                          launch, launch_to_main_window)


def own_frame(ctx):
    return ctx.session.own_frame


def check_one_title_bar(game, ctx, window, what, boxes):
    """One title bar over the window: the game's own (with `boxes`) where it draws one, else the
    compositor's, with nothing of the game's inside it. Returns the window as it stands then:
    sway moves a window's contents down by its bar when it puts the bar on, just after mapping."""
    if own_frame(ctx):
        check_title_bar(game, ctx, window, what, boxes)
        return window
    # A compositor may put its frame on just after mapping the window (sway does): its own
    # account of the window first, then the screen.
    try:
        window = game.wait("%s's title bar of the compositor's" % what, lambda: next(
            (w for w in game.windows() if w["caption"] == window["caption"] and w["title_bar"] > 0), None))
    except CaseFailure as failure:
        raise CaseFailure("%s: %s has no title bar of the compositor's" % (failure, what)) from None
    _, _, rows = ctx.session.screenshot()
    inside = [_pixel(rows, window["x"] + FRAME + dx, window["y"] + FRAME + 2) for dx in (0, 40, 80)]
    check(NAVY not in inside, "%s shows a title bar of the game's own inside the compositor's" % what)
    game.step("%s: the compositor's title bar alone, %d px high" % (what, window["title_bar"]))
    return window


def _size(ctx, window):
    return client_size(window, own_frame(ctx))


def case_prompt_throws_and_alt_f4(ctx):
    game = launch(ctx)
    prompt = game.wait_alone(PROMPT_CAPTION)
    check_one_title_bar(game, ctx, prompt, "the prompt", boxes=1)
    game.type("250")
    game.key("Return")
    main = game.wait_alone(MAIN_CAPTION)
    check(_size(ctx, main) == (305, 345), "the client area is %dx%d, expected 305x345" % _size(ctx, main))
    main = check_one_title_bar(game, ctx, main, "the window", boxes=3)
    state = game.state()
    check(state == (777, 50), "after 250 and Enter the window shows %s, expected (777, 50)" % (state,))
    game.key("Return")
    after = game.wait_state_change(state)
    check_throw(state, after, "Enter")
    game.click(main, THROW_BUTTON, "the throw button")
    check_throw(after, game.wait_state_change(after), "a click")
    game.key("alt+F4")
    game.expect_clean_exit()


def case_menu_close(ctx):
    """The own frame's system menu, opened by a right click on the bar: its Close ends the game."""
    game, main = launch_to_main_window(ctx)
    x, y = main["x"] + 120, main["y"] + FRAME + BAR_HEIGHT // 2
    ctx.session.click(x, y, button=3)
    game.step("right click on the title bar")
    # The menu opens at the pointer, over the navy bar.
    game.wait("the system menu", lambda: _pixel(ctx.session.screenshot()[2], x + 30, y + 6) != NAVY)
    game.key("Up")
    game.key("Return")
    game.expect_clean_exit()


def case_minimise_and_restore(ctx, restore):
    """The minimise box hides the window, the game runs on, and `restore(game)` brings it back."""
    game, main = launch_to_main_window(ctx)
    ctx.session.click(*_box_of(main, 2))
    game.step("click the minimise box")
    game.wait("the window to go from the screen", lambda: not game.windows())
    check(game.process.poll() is None, "the game ended on minimise")
    restore(game)
    main = game.wait_alone(MAIN_CAPTION)
    state = game.state()
    game.key("Return")
    check_throw(state, game.wait_state_change(state), "Enter after the restore")
    game.key("alt+F4")
    game.expect_clean_exit()


def _active(game, caption):
    def found():
        shown = [w for w in game.windows() if w["caption"] == caption and w["active"]]
        return shown[0] if shown else None
    window = game.wait("'%s' to be up and active" % caption, found)
    game.step("'%s' is up" % caption)
    return window


def inside(inner, outer):
    middle = (inner["x"] + inner["width"] // 2, inner["y"] + inner["height"] // 2)
    return outer["x"] <= middle[0] < outer["x"] + outer["width"] and outer["y"] <= middle[1] < outer["y"] + outer["height"]


def case_failure_box_over_the_window(ctx, placed_over=True):
    """A throw that fails (the coin field kept its designed text after a failed opening) shows the
    failure box, the game's window's transient; a compositor that places dialogs on their parent
    puts it over the window. With `placed_over` False (mutter 43 places a Wayland client's
    dialogs as any window, first fit) only its coming and going is checked."""
    game = launch(ctx)
    game.wait_alone(PROMPT_CAPTION)
    game.type("abc")
    game.key("Return")
    _active(game, FAILURE_CAPTION)
    game.key("Return")
    main = game.wait_alone(MAIN_CAPTION)
    check(game.field(COINS_NAME) == "Edit3", "the coin field lost its designed text after a failed opening")
    game.key("Return")
    box = _active(game, FAILURE_CAPTION)
    if placed_over:
        check(inside(box, main), "the failure box %s stands away from the window %s" % (box, main))
        game.step("the failure box stands over the window")
    else:
        game.step("the failure box stands at %s, the window at %s" % (box, main))
    game.key("Return")
    _active(game, MAIN_CAPTION)
    game.key("alt+F4")
    game.expect_clean_exit()


__all__ = ["CaseFailure", "case_failure_box_over_the_window", "case_menu_close", "case_minimise_and_restore",
           "case_prompt_throws_and_alt_f4", "check_one_title_bar", "inside"]
