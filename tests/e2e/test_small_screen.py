"""The window fits a screen too small for its designed place, and one larger than the screen
keeps its title bar on it."""

from game import COIN_FIELD, ROLL_FIELD, THROW_BUTTON, check, settle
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


def test_window_larger_than_the_screen_keeps_its_title_bar_on_it(ctx):
    # At scale 3 the client area is 915 x 1035, taller than the 1024 rows of the screen: the
    # title bar stays on the screen, so that the bar can move the window, and so does its right
    # edge; only the bottom is cut.
    game = ctx.launch(env={"QT_SCALE_FACTOR": "3"})
    window = game.open_game()
    settle(0.5)
    x, y, width, height = game.client_geometry(window)
    left, right, top, bottom = game.frame_extents(window)
    screen_width, screen_height = (int(n) for n in SCREEN.split("x")[:2])
    check((width, height) == (915, 1035), "the client area is %dx%d, expected 915x1035" % (width, height))
    frame = (x - left, y - top, x + width + right, y + height + bottom)
    check(frame[0] >= 0 and frame[2] <= screen_width, "the window's frame %r is not within the screen's width %d"
          % (frame, screen_width))
    # At the top, give or take the rounding of the scaled frame to whole pixels of the layout.
    check(0 <= frame[1] <= 3, "the title bar is not at the top of the screen: frame %r" % (frame,))
    # The throw button, high in the window, is on the screen and works.
    def scaled(point):
        return round(point[0] * 3), round(point[1] * 3)

    def shown():
        return game.read_field(scaled(ROLL_FIELD), "the number display"), game.read_field(scaled(COIN_FIELD),
                                                                                          "the coin field")

    check(shown() == ("777", "20"), "the window did not open with 777 and 20 coins")
    game.click(window, scaled(THROW_BUTTON), "the throw button")
    # A throw changes one of them at least: 777 wins 30 coins, 111 wins back the coin it cost.
    game.wait("the throw to show", lambda: shown() != ("777", "20"))
    game.key("alt+F4")
    game.expect_clean_exit()
