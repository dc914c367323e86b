"""The machine as it was: a run leaves no system file rewritten. The terminal as it was: a run
that ends well prints nothing."""

import os

from game import MAIN_CAPTION, PROMPT_CAPTION, check
from play import cases, finish


# A frozen day that no other case uses: fontconfig finds every cache stale on it and rebuilds.
_CACHE_DAY = "2029-03-03 03:03:03.500"


def test_frozen_clock_keeps_system_font_cache(ctx):
    """A run under a frozen clock writes the font caches it rebuilds into the test run's own
    folder, never into the system's or the user's cache."""
    private = os.path.dirname(os.environ.get("FONTCONFIG_FILE", "")) or ctx.workdir
    ctx.session.env["FC_DEBUG"] = "16"  # fontconfig says where it writes each cache
    try:
        game = ctx.launch(frozen_clock=_CACHE_DAY)
    finally:
        del ctx.session.env["FC_DEBUG"]
    game.wait_alone(PROMPT_CAPTION)
    game.key("Escape")
    game.main = game.wait_alone(MAIN_CAPTION)
    finish(game)
    with open(ctx.log_path, encoding="utf-8", errors="replace") as log:
        written = [line.split(' file "', 1)[1].rstrip('"\n') for line in log if line.startswith("FcDirCacheWriteDir")]
    outside = [path for path in written if not os.path.realpath(path).startswith(os.path.realpath(private) + os.sep)]
    check(not outside, "the game wrote font caches outside the test run's folder: %s" % outside[:3])


def test_no_process_outlives_the_game(ctx):
    """The session has its own bus, so the game starts none (no `dbus-launch --autolaunch`, whose
    child inherited the game's preloads and deadlocked): once the game has ended, nothing it
    started is left. What a child leaves comes back to the driver (the session is a subreaper)."""
    check(ctx.session.env.get("DBUS_SESSION_BUS_ADDRESS"), "the X session has no session bus")
    game = ctx.launch(frozen_clock=_CACHE_DAY)
    game.wait_alone(PROMPT_CAPTION)
    game.key("Escape")
    game.main = game.wait_alone(MAIN_CAPTION)
    finish(game)
    left = [_command_line(pid) for pid in ctx.session.strays()]
    check(not left, "processes outlive the game: %s" % left)


def _command_line(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as line:
            return line.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return "(pid %d, gone)" % pid


def _quiet_unless_asked(rules, expected):
    """A whole game under a locale that has no compose table (Qt warns of it at the first key):
    standard error stays empty, unless QT_LOGGING_RULES asks Qt for its messages."""

    def case(ctx):
        env = {"LC_ALL": "xx_YY.UTF-8"}
        if rules:
            env["QT_LOGGING_RULES"] = rules
        game = ctx.launch(env=env)
        game.wait_alone(PROMPT_CAPTION)
        game.type("5")
        game.key("Return")
        game.main = game.wait_alone(MAIN_CAPTION)
        game.throw()
        finish(game)
        with open(ctx.log_path, encoding="utf-8", errors="replace") as log:
            lines = [line.rstrip("\n") for line in log if line.strip()]
        if expected is None:
            check(not lines, "a run that ended with 0 printed %r" % lines[:5])
        else:
            check(any(expected in line for line in lines), "no %r among the lines %r" % (expected, lines[:5]))

    return case


QT_MESSAGES = [
    ("kept out of a run that ends well", _quiet_unless_asked(None, None)),
    ("shown where QT_LOGGING_RULES asks", _quiet_unless_asked("qt.xkb.compose.warning=true", "qt.xkb.compose")),
]


@cases(QT_MESSAGES)
def test_qts_own_messages(ctx, case):
    case(ctx)
