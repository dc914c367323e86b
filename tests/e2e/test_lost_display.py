"""The display goes away under a running game: one road whatever the moment, one line and status 1.
Each case has an X server of its own, since it ends that server; two threads that hear of the loss
at once say it once."""

import os
import select
import signal
import subprocess
import time

import pytest

from conftest import display_order
from game import PROMPT_CAPTION, check
from play import cases
from xsession import base_env, start_child, start_xvfb, stop_child, wait_until

SESSION = "none"


def _with_own_display(ctx, displays, body):
    env = base_env()
    with open(os.path.join(ctx.workdir, "xvfb.log"), "ab") as log:
        server, display = start_xvfb(displays, env, log, timeout=15.0)
    env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb"})
    game = None
    try:
        game = start_child([ctx.program], env, cwd=ctx.workdir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)

        def prompt_shown():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", PROMPT_CAPTION], env=env,
                                   capture_output=True, timeout=10)
            return found.returncode == 0

        wait_until("the stake prompt", prompt_shown, 10 * ctx.wait_scale)
        body(ctx, game, server)
    finally:
        stop_child(game)
        stop_child(server)


def _ended_with_one_line(ctx, game):
    try:
        _, err = game.communicate(timeout=10 * ctx.wait_scale)
    except subprocess.TimeoutExpired:
        check(False, "the game still runs 10 s after losing its display")
    lines = [line for line in err.decode(errors="replace").splitlines() if line.strip()]
    check(game.returncode == 1, "exit status %d, expected 1 (stderr: %r)" % (game.returncode, lines))
    check(len(lines) == 1 and lines[0].startswith("tolmi: lost the display: "),
          "expected one line 'tolmi: lost the display: ...', got %r" % lines)


def _server_killed(ctx, game, server):
    server.kill()
    server.wait(timeout=10)
    _ended_with_one_line(ctx, game)


def _broken_pipe_then_server_killed(ctx, game, server):
    # SIGPIPE is what a write into a connection that just broke raises; it must not end the game.
    os.kill(game.pid, signal.SIGPIPE)
    time.sleep(0.3)
    check(game.poll() is None, "SIGPIPE ended the game (status %s)" % game.returncode)
    _server_killed(ctx, game, server)


LOSSES = [
    ("the X server killed", _server_killed),
    ("a broken pipe, then the X server killed", _broken_pipe_then_server_killed),
]


@cases(LOSSES)
def test_lost_display(ctx, case, pytestconfig):
    # This file's own two display numbers first, then any free one (another run on the machine may
    # hold them).
    _with_own_display(ctx, display_order(pytestconfig.getoption("display")), case)


def test_two_threads_lose_the_display_at_once(ctx, pytestconfig):
    """Qt's Wayland event thread and the main thread both hear that the connection broke (1 in 12
    compositor deaths): the fixture has two threads report it at once, while the first to end the
    process waits in the flush of its standard output, which this test reads only once the other
    thread has had its moment. One line, status 1."""
    fixture = pytestconfig.getoption("two_losses")
    if not fixture:
        pytest.skip("the fixture two_threads_lose_the_display was not built")
    env = dict(os.environ, XDG_RUNTIME_DIR=ctx.workdir + "/runtime-fixture")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    process = start_child([fixture], env, cwd=ctx.workdir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
    try:
        said = b""
        deadline = time.monotonic() + 10 * ctx.wait_scale
        while time.monotonic() < deadline:
            # Until the first line, then a second more for the other thread.
            ready, _, _ = select.select([process.stderr], [], [], 0.05)
            if ready:
                chunk = os.read(process.stderr.fileno(), 4096)
                if not chunk:
                    break
                if not said:
                    deadline = time.monotonic() + 1.0 * ctx.wait_scale
                said += chunk
        check(said, "the fixture said nothing in 10 s")
        process.stdout.read()  # the wait in the flush ends, and with it the process
        said += process.stderr.read()
        status = process.wait(timeout=10 * ctx.wait_scale)
    finally:
        stop_child(process)
    lines = [line for line in said.decode(errors="replace").splitlines() if line.strip()]
    check(status == 1, "exit status %d, expected 1 (stderr: %r)" % (status, lines))
    check(len(lines) == 1 and lines[0].startswith("tolmi: lost the display: "),
          "expected one line 'tolmi: lost the display: ...', got %r" % lines)
