"""The window keeps its client area whatever the window manager is asked."""

from game import check, settle
from play import check_throw, finish, read_state
from xwindows import ADD, REMOVE


def _expect_client_size(game, after):
    settle()
    size = game.client_geometry(game.main)[2:]
    check(size == (305, 345), "the client area is %dx%d %s, expected 305x345" % (size + (after,)))


def test_window_size(ctx):
    game = ctx.launch()
    window = game.open_game()
    x, y, _, _ = game.client_geometry(window)
    left, _, top, _ = game.frame_extents(window)
    check((x - left, y - top) == (369, 286), "the window's frame is at %d,%d, expected 369,286" % (x - left, y - top))
    _expect_client_size(game, "when shown")
    x = game.session.x
    requests = [
        ("after a resize by the program's X client request", lambda: game.xdotool("windowsize", window, 500, 420)),
        ("after a resize request to the window manager", lambda: x.move_resize(window, 640, 480)),
        ("after a maximise request",
         lambda: x.change_state(window, ADD, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")),
        ("after a full-screen request", lambda: x.change_state(window, ADD, "_NET_WM_STATE_FULLSCREEN")),
        ("after leaving full screen", lambda: x.change_state(window, REMOVE, "_NET_WM_STATE_FULLSCREEN")),
    ]
    for after, request in requests:
        request()
        game.step("request " + after)
        _expect_client_size(game, after)
    # The controls are still where they were: a click on the throw button throws and the fields
    # read back from their places.
    before = read_state(game)
    game.throw()
    check_throw(before, read_state(game), "a click after the requests")
    finish(game)
