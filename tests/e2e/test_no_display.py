"""Without any display the game says so in one line and fails."""

import os
import subprocess

from game import check
from play import cases

SESSION = "none"


def _no_display_case(platform):
    def case(ctx):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        if platform is not None:
            env["QT_QPA_PLATFORM"] = platform
        result = subprocess.run([ctx.program], env=env, cwd=ctx.workdir, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, errors="replace", timeout=30)
        check(result.returncode > 0, "exit status %d, expected a failure status without a signal" % result.returncode)
        lines = [line for line in result.stderr.splitlines() if line.strip()]
        check(len(lines) == 1, "expected one line on stderr, got %r" % lines)
        check("display" in lines[0].lower(), "the line does not say that no display was found: %r" % lines[0])
        check(result.stdout == "", "unexpected output: %r" % result.stdout)
        cores = [name for name in os.listdir(ctx.workdir) if name.startswith("core")]
        check(not cores, "core files left: %r" % cores)
    return case


NO_DISPLAY = [
    ("no display, no platform named", _no_display_case(None)),
    ("no display, xcb named", _no_display_case("xcb")),
]


@cases(NO_DISPLAY)
def test_no_display(ctx, case):
    case(ctx)
