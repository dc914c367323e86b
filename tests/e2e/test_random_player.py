"""The seeded random player of the window tests, against real X."""

import os
import subprocess

from game import CaseFailure, check


def test_random_player_under_x(ctx):
    """The seeded random player of the window tests, against real X: pastes meet a clipboard and a
    selection that nobody owns, middle clicks paste the selection, keys come from a keyboard."""
    player = os.path.join(os.path.dirname(ctx.program), "tests", "gui", "tst_abuse")
    check(os.access(player, os.X_OK), "the random player %s is not built" % player)
    env = dict(ctx.session.env)
    env["QT_QPA_PLATFORM"] = "xcb"
    for selection in ("clipboard", "primary"):
        result = subprocess.run(["xclip", "-o", "-selection", selection, "-t", "TARGETS"], env=env,
                                capture_output=True, timeout=10)
        check(result.returncode != 0, "something owns the %s selection before the run" % selection)
    with open(ctx.log_path, "ab") as log:
        result = subprocess.run([player, "randomPlayerLosesNothing"], env=env, cwd=ctx.workdir,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                timeout=90 * ctx.wait_scale)
    if result.returncode != 0:
        with open(ctx.log_path, encoding="utf-8", errors="replace") as log:
            lines = [line.rstrip() for line in log if "FAIL" in line or "signal" in line.lower()]
        raise CaseFailure("the random player failed (status %d): %s" % (result.returncode, " | ".join(lines[-4:])))
