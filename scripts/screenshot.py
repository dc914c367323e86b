#!/usr/bin/python3
"""Takes the README's picture of the game: the real program in a private X session (Xvfb and
openbox), the default stake accepted, a few throws made, and the window with its frame cut out of
the screen. The clock is frozen, so the same program gives the same picture.

Usage: scripts/screenshot.py [PROGRAM] [OUTPUT]   (defaults: build/dev/tolmi, docs/screenshot.png)
"""

import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from game import Game, settle  # noqa: E402
from xsession import XSession  # noqa: E402
from xwd_png import xwd_to_png  # noqa: E402

THROWS = 4


def main():
    if sys.argv[1:2] in (["--help"], ["-h"]):
        print(__doc__.strip())
        return 0
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "dev", "tolmi"))
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "docs", "screenshot.png")
    with tempfile.TemporaryDirectory(prefix="tolmi-shot-") as workdir:
        session = XSession(range(170, 180), workdir)
        game = None
        try:
            game = Game(session, program, os.path.join(workdir, "game.log"), [], frozen_clock="2026-12-22 12:00:00.250")
            window = game.open_game()
            for _ in range(THROWS):
                game.key("Return")
            game.xdotool("mousemove", 1000, 760)  # the pointer out of the picture
            settle(0.5)
            x, y, width, height = game.client_geometry(window)
            left, right, top, bottom = game.frame_extents(window)
            with open(os.path.join(session._fbdir, "Xvfb_screen0"), "rb") as screen:
                png = xwd_to_png(screen.read(), (x - left, y - top, width + left + right, height + top + bottom))
            with open(output, "wb") as picture:
                picture.write(png)
            print("wrote %s (%d x %d client area)" % (output, width, height))
        finally:
            if game is not None:
                game.stop()
            session.close()


if __name__ == "__main__":
    main()
