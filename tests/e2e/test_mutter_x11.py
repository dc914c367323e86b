"""The game under GNOME's mutter as the X window manager (`mutter --x11`): mutter's frame, the
designed place, the prompt, throws by real clicks and keys, Alt+F4 and mutter's close box with
status 0, minimise and restore, and the failure box over the window."""

from desktop_cases import inside
from game import FAILURE_CAPTION, MAIN_CAPTION, PROMPT_CAPTION, check
from play import check_throw, close_by_alt_f4, close_by_close_box, finish, read_state
from xsession import wait_until

SESSION = "x+mutter"
TEAL = (0, 128, 128)


def _geometry(game, window):
    x, y, width, height = game.client_geometry(window)
    return {"x": x, "y": y, "width": width, "height": height}


def _settled(game, window):
    """mutter animates a window that comes up or back (it grows and fades in where it stands, a
    fraction of a second); mutter 48 (Debian 13) lets a click meanwhile miss the window, where
    mutter 43 (Debian 12) had ended the animation before the next click. A player clicks once the
    window stands still: so do the cases, its frame's box unchanged over three looks in a row."""
    x, y, width, height = game.client_geometry(window)
    left, right, top, bottom = game.frame_extents(window)
    box = (x - left, y - top, width + left + right, height + top + bottom)
    looks = []

    def still():
        looks.append(game.screen().png(box))
        del looks[:-3]
        return len(looks) == 3 and looks[0] == looks[1] == looks[2]

    wait_until("the window %#x to stand still" % window, still, timeout=5.0 * game.scale, interval=0.1)
    # mutter names the window active before it hands it the keyboard: keys meanwhile are lost.
    game.wait("the window %#x to have the keyboard" % window,
              lambda: game._run(["xdotool", "getwindowfocus"]).stdout.strip() == str(window))
    return window


def _shows_client_area(game, box):
    """Whether the screen shows any of the main window's client area (its teal ground) in `box`."""
    screen, (x, y, width, height) = game.screen(), box
    return any(screen.pixel(x + dx, y + dy) == TEAL for dx in range(0, width, 8) for dy in range(0, height, 8))


def _up(game, caption, alone=True):
    return _settled(game, (game.wait_alone if alone else game.wait_window)(caption))


def _open_main(game, *keys):
    _up(game, PROMPT_CAPTION)
    if keys:
        game.key(*keys)
    game.key("Return")
    game.main = _up(game, MAIN_CAPTION)
    return game.main


def test_prompt_throws_and_closing(ctx):
    for close in (close_by_alt_f4, close_by_close_box):
        game = ctx.launch()
        main = _open_main(game, "2", "5", "0")
        width, height = game.client_geometry(main)[2:]
        check((width, height) == (305, 345), "the client area is %dx%d, expected 305x345" % (width, height))
        # The window's corner, mutter's frame included, goes to the designed place once mutter
        # has told its frame.
        def corner():
            x, y = game.client_geometry(main)[:2]
            left, _, top, _ = game.frame_extents(main)
            return x - left, y - top
        try:
            game.wait("the window's corner at the designed (369, 286)", lambda: corner() == (369, 286))
        except Exception:
            raise AssertionError("the window's corner stands at %s" % (corner(),)) from None
        # The throw button has the focus when the window opens (reading a field moves it).
        game.key("Return")
        after = read_state(game)
        check_throw((777, 50), after, "Enter on the window opened with 250")
        game.throw()
        check_throw(after, read_state(game), "a click")
        close(game)
        game.expect_clean_exit()


def test_minimise_and_restore(ctx):
    game = ctx.launch()
    main = _open_main(game)
    box = game.client_geometry(main)
    check(_shows_client_area(game, box), "the window's client area is not on the screen")
    game.xdotool("windowminimize", main)
    game.step("minimise")
    game.wait("the window to be minimised",
              lambda: "_NET_WM_STATE_HIDDEN" in game.session.x.states(main))
    # mutter names the window hidden as its minimising animation starts (about 0.6 s), and the
    # window leaves the screen at its end. mutter 48 (Debian 13), restored in between, finishes
    # that animation over the restored window, and clicks and keys then miss it; mutter 43
    # (Debian 12) did not. A player restores a window that has gone: so does the case.
    game.wait("the window to go from the screen", lambda: not _shows_client_area(game, box))
    check(game.process.poll() is None, "the game ended on minimise")
    game.xdotool("windowactivate", main)
    game.step("restore")
    game.wait("the window to be back and active", lambda: game.active_window() == main)
    _settled(game, main)
    state = read_state(game)
    game.throw()
    check_throw(state, read_state(game), "a click after the restore")
    finish(game)


def test_failure_box_over_the_window(ctx):
    game = ctx.launch()
    _up(game, PROMPT_CAPTION)
    game.key("a", "b", "c", "Return")
    _up(game, FAILURE_CAPTION, alone=False)
    game.key("Return")
    game.main = main = _up(game, MAIN_CAPTION)
    # The coin field keeps its designed text after the failed opening: a throw fails on it.
    game.throw()
    box = _up(game, FAILURE_CAPTION, alone=False)
    check(inside(_geometry(game, box), _geometry(game, main)), "the failure box %s stands away from the window %s"
          % (_geometry(game, box), _geometry(game, main)))
    game.key("Return")
    game.main = _up(game, MAIN_CAPTION)
    finish(game)
