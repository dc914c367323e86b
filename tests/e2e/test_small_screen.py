"""The window fits a screen too small for its designed place."""

from game import check, settle
from play import finish_scaled

SCREEN = "1280x1024x24"


def test_window_fits_a_small_screen(ctx):
    # 1280 x 1024 at scale 2 is 640 x 512 pixels of layout: the designed place would put the
    # window's lower right off the screen.
    game = ctx.launch(env={"QT_SCALE_FACTOR": "2"})
    window = game.open_game()
    settle(0.5)
    x, y, width, height = game.client_geometry(window)
    left, right, top, bottom = game.frame_extents(window)
    screen_width, screen_height = (int(n) for n in SCREEN.split("x")[:2])
    frame = (x - left, y - top, x + width + right, y + height + bottom)
    check(frame[0] >= 0 and frame[1] >= 0 and frame[2] <= screen_width and frame[3] <= screen_height,
          "the window's frame %r is not inside the %dx%d screen" % (frame, screen_width, screen_height))
    # Moved just enough: the lower right corner is at the screen's edge, within a frame line.
    check(frame[2] >= screen_width - 4 and frame[3] >= screen_height - 4,
          "the window moved further than it needed: frame %r" % (frame,))
    finish_scaled(game, 2.0)
