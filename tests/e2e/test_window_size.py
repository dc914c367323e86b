"""The window keeps its client area whatever the window manager is asked."""

from game import check, settle
from play import check_throw, finish, read_state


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
    requests = [
        ("after a resize by the program's X client request", ["xdotool", "windowsize", window, 500, 420]),
        ("after a resize request to the window manager", ["wmctrl", "-i", "-r", hex(window), "-e", "0,-1,-1,640,480"]),
        ("after a maximise request", ["wmctrl", "-i", "-r", hex(window), "-b", "add,maximized_vert,maximized_horz"]),
        ("after a full-screen request", ["wmctrl", "-i", "-r", hex(window), "-b", "add,fullscreen"]),
        ("after leaving full screen", ["wmctrl", "-i", "-r", hex(window), "-b", "remove,fullscreen"]),
    ]
    for after, argv in requests:
        result = game._run([str(a) for a in argv])
        check(result.returncode == 0, "%s failed: %s" % (argv[0], result.stderr.strip()))
        game.step("request " + after)
        _expect_client_size(game, after)
    # The controls are still where they were: a click on the throw button throws and the fields
    # read back from their places.
    before = read_state(game)
    game.throw()
    check_throw(before, read_state(game), "a click after the requests")
    finish(game)
