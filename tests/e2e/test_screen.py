"""The window as the player sees it, at every scale."""

import subprocess

import pytest

from game import MAIN_CAPTION, check, settle, start_child, stop_child
from play import FROZEN, finish, finish_scaled

# name, the program's environment, device pixels per pixel of the layout
SCALES = [
    ("1x", {}, 1.0),
    ("1.5x", {"QT_FONT_DPI": "144"}, 1.5),
    ("2x", {"QT_SCALE_FACTOR": "2"}, 2.0),
]
TEAL, NAVY = (0, 128, 128), (0, 0, 128)
ROLL_BOX = (78, 16, 54, 52)      # Edit1 as designed: left, top, width, height
PANEL_BOX = (200, 8, 97, 201)    # Panel1
MEMO_BOXES = {"Memo1": (208, 16, 35, 185), "Memo2": (249, 16, 43, 185)}  # the parts of each no other covers
PAY_ROWS = 8


def _near(colour, wanted, tolerance=60):
    return sum(abs(a - b) for a, b in zip(colour, wanted)) < tolerance


def _device_box(box, scale):
    left, top, width, height = box
    x0, y0 = round(left * scale), round(top * scale)
    return x0, y0, round((left + width) * scale) - x0, round((top + height) * scale) - y0


def _ink_rows(image, box, colour, gap):
    """The bands of pixel rows in box (device pixels) that hold ink of `colour`, bands less than
    `gap` rows apart merged (a glyph's own holes): [(first row, row after the last)], relative to
    the box's top."""
    x0, y0, width, height = box
    inked = [any(_near(image.pixel(x, y), colour) for x in range(x0, x0 + width)) for y in range(y0, y0 + height)]
    bands = []
    for row, ink in enumerate(inked):
        if not ink:
            continue
        if bands and row - bands[-1][1] < gap:
            bands[-1][1] = row + 1
        else:
            bands.append([row, row + 1])
    return [tuple(band) for band in bands]


def _pixels_of(image, box, test):
    x0, y0, width, height = box
    return sum(1 for y in range(y0, y0 + height) for x in range(x0, x0 + width) if test(image.pixel(x, y)))


def _selection_pixels(image, box, scale):
    """Pixels of a selection (white on blue) inside a box of the layout."""
    return _pixels_of(image, _device_box(box, scale), lambda c: c[2] >= 120 and c[2] > c[0] + 60)


@pytest.mark.parametrize("env, scale", [row[1:] for row in SCALES], ids=[row[0] for row in SCALES])
def test_pay_rows_number_display_and_sunken_edges(ctx, env, scale):
    game = ctx.launch(frozen_clock=FROZEN, env=env)
    window = game.open_game()
    settle(0.5)
    width, height = game.client_geometry(window)[2:]
    check((width, height) == (round(305 * scale), round(345 * scale)),
          "the client area is %dx%d device pixels at this scale" % (width, height))
    image = game.client_image(window)
    x, y = image.offset
    check(x >= 0 and y >= 0 and x + width <= image.width and y + height <= image.height,
          "the client area at %d,%d is not inside the %dx%d screen" % (x, y, image.width, image.height))

    # The pay table: seven whole rows in each column and the top of the eighth at the lower
    # edge, both columns' rows level.
    rows = {}
    for memo, box in MEMO_BOXES.items():
        device = _device_box(box, scale)
        rows[memo] = _ink_rows(image, device, NAVY, gap=round(5 * scale))
        bands = rows[memo]
        check(len(bands) == PAY_ROWS, "%s shows %d rows of navy ink, expected %d: %r" % (memo, len(bands), PAY_ROWS, bands))
        whole = [band for band in bands if band[1] < device[3]]
        check(len(whole) == PAY_ROWS - 1 and bands[-1][1] == device[3],
              "%s: expected seven whole rows and the eighth cut at the lower edge, rows %r" % (memo, bands))
    level = all(abs(a[0] - b[0]) <= 1 for a, b in zip(rows["Memo1"], rows["Memo2"]))
    check(level, "the columns' rows are not level: %r and %r" % (rows["Memo1"], rows["Memo2"]))

    # The number display: 52 high as drawn, from the top row of its edge to the last.
    x = round((ROLL_BOX[0] + ROLL_BOX[2] // 2) * scale)
    drawn = [y for y in range(round(10 * scale), round(75 * scale)) if image.pixel(x, y) != TEAL]
    check(drawn and drawn[-1] - drawn[0] + 1 == round(52 * scale) and len(drawn) == round(52 * scale),
          "the number display is drawn over rows %s, expected %d rows"
          % (drawn and (drawn[0], drawn[-1]), round(52 * scale)))

    # No ground shows inside the sunken edges of the number display and the pay table's box.
    for name, box in (("the number display", ROLL_BOX), ("the pay table's box", PANEL_BOX)):
        teal = _pixels_of(image, _device_box(box, scale), lambda c: c == TEAL)
        check(teal == 0, "%d teal pixels inside %s's edge" % (teal, name))
    finish_scaled(game, scale)


def test_focus_at_the_end(ctx):
    game = ctx.launch(frozen_clock=FROZEN)
    game.answer_prompt("5", "Return")            # one coin
    window = game.main
    game.key("Return")                           # the throw button has the focus: the last coin goes
    settle(0.5)
    check(_selection_pixels(game.client_image(window), ROLL_BOX, 1.0) == 0,
          "the number display shows a selection when the last coin went")
    before = game.client_image(window).png()
    game.key("Return", "space")
    settle(0.3)
    check(game.client_image(window).png() == before, "Enter or space changed the window with no control focused")
    game.key("Tab")
    settle(0.3)
    check(_selection_pixels(game.client_image(window), ROLL_BOX, 1.0) > 100,
          "the first Tab did not enter the number display (no selection shown in it)")
    # Another window active: the selection is kept but not shown.
    other = start_child(["xmessage", "-title", "tolmi-other-window", "other"], game.tool_env,
                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        game.wait("another window to be active", lambda: game.active_window() not in (None, window))
        settle(0.3)
        check(_selection_pixels(game.client_image(window), ROLL_BOX, 1.0) == 0,
              "the number display shows its selection while another window is active")
    finally:
        stop_child(other)
    finish(game)


def test_icon_name_is_the_title(ctx):
    game = ctx.launch()
    window = game.open_game()
    names = {atom: game.session.x.text(window, atom) for atom in ("_NET_WM_ICON_NAME", "_NET_WM_NAME")}
    check(names["_NET_WM_ICON_NAME"] == "tolmi",
          "icon names %r, expected the title tolmi" % names)
    check(names["_NET_WM_NAME"] == MAIN_CAPTION, "the caption is %r" % names["_NET_WM_NAME"])
    finish(game)
