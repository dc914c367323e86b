"""A desktop's signals end the run with status 0, wherever the player is and however they come,
from the start of the run to its end; a signal the parent left ignored stays ignored."""

import os
import signal
import time

import pytest

from game import FAILURE_CAPTION, MAIN_CAPTION, PROMPT_CAPTION, check
from play import cases, finish
from xsession import wait_until


def _at_prompt(game):
    game.wait_alone(PROMPT_CAPTION)


def _at_opening_failure(game):
    game.wait_alone(PROMPT_CAPTION)
    game.type("abc")
    game.key("Return")
    game.wait_alone(FAILURE_CAPTION)


def _in_the_window(game):
    game.open_game()
    game.throw()
    coins = game.read_coins()
    check(coins.lstrip("-").isdigit(), "the coin field does not show a number after a throw: %r" % coins)


def _at_throw_failure(game):
    _at_opening_failure(game)
    game.key("Return")
    game.main = game.wait_alone(MAIN_CAPTION)
    game.throw()
    game.wait_window(FAILURE_CAPTION)


SIGNAL_STATES = [
    ("the stake prompt", _at_prompt),
    ("the failure box of the opening", _at_opening_failure),
    ("the main window", _in_the_window),
    ("a failure box over the main window", _at_throw_failure),
]


@pytest.mark.parametrize("number", [signal.SIGTERM, signal.SIGINT, signal.SIGHUP], ids=lambda n: signal.Signals(n).name)
@pytest.mark.parametrize("reach", [reach for _, reach in SIGNAL_STATES], ids=[name for name, _ in SIGNAL_STATES])
def test_signal_ends_the_run(ctx, number, reach):
    game = ctx.launch()
    reach(game)
    game.process.send_signal(number)
    game.step("signal %d" % number)
    game.expect_clean_exit()


def _signal_mask(pid, field):
    """The signals of /proc/PID/status's field (SigCgt: caught, SigIgn: ignored)."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(field + ":"):
                mask = int(line.split()[1], 16)
                return {number for number in range(1, 65) if mask & (1 << (number - 1))}
    return set()


def _one(game):
    os.kill(game.pid, signal.SIGTERM)


def _two_1_ms_apart(game):
    os.kill(game.pid, signal.SIGTERM)
    time.sleep(0.001)
    os.kill(game.pid, signal.SIGTERM)


def _burst_to_the_end(game):
    """SIGTERM after SIGTERM until the process has ended: one lands in every moment of the close
    road and the teardown. (The pid stays the game's until the test reaps it.)"""
    deadline = time.monotonic() + 10 * game.scale
    while game.process.poll() is None and time.monotonic() < deadline:
        os.kill(game.pid, signal.SIGTERM)
        time.sleep(0.0002)


HOW_SENT = [
    ("one", _one),
    ("two 1 ms apart", _two_1_ms_apart),
    ("a burst until the end", _burst_to_the_end),
]


@cases(HOW_SENT)
def test_signals_in_the_window_however_sent(ctx, case):
    game = ctx.launch()
    game.open_game()
    case(game)
    game.step("SIGTERM sent")
    game.expect_clean_exit()


def _caught(game):
    wait_until("the game to catch SIGTERM", lambda: signal.SIGTERM in _signal_mask(game.pid, "SigCgt"),
               5 * game.scale, interval=0.0005)


def _threaded(game):
    """Until Qt's first thread of its own runs: the window system's connection is open."""
    wait_until("the game's second thread", lambda: len(os.listdir("/proc/%d/task" % game.pid)) > 1,
               5 * game.scale, interval=0.0005)


def _at_start(moment, delay=0.0):
    """SIGTERM `delay` seconds after a moment of the start, while the window system starts and the
    window is built, before any event loop runs."""

    def case(ctx):
        game = ctx.launch()
        moment(game)
        time.sleep(delay)
        os.kill(game.pid, signal.SIGTERM)
        game.step("SIGTERM at the start")
        game.expect_clean_exit()

    return case


AT_START = [
    ("as soon as it is caught", _at_start(_caught)),
    ("as Qt's first thread starts", _at_start(_threaded)),
    ("10 ms after that", _at_start(_threaded, 0.010)),
    ("40 ms after that", _at_start(_threaded, 0.040)),
]


@cases(AT_START)
def test_signal_at_start(ctx, case):
    case(ctx)


def test_sighup_ignored_by_the_parent_stays_ignored(ctx):
    """Started as nohup starts it: SIGHUP stays ignored, and the game plays on after one."""
    wrapper = os.path.join(ctx.workdir, "nohup-game")
    with open(wrapper, "w") as script:
        script.write("#!/bin/sh\ntrap '' HUP\nexec \"%s\"\n" % ctx.program)
    os.chmod(wrapper, 0o755)
    game = ctx.launch(program=wrapper)
    game.wait_alone(PROMPT_CAPTION)
    check(signal.SIGHUP in _signal_mask(game.pid, "SigIgn"), "the game no longer ignores SIGHUP")
    check(signal.SIGTERM in _signal_mask(game.pid, "SigCgt"), "the game does not catch SIGTERM")
    os.kill(game.pid, signal.SIGHUP)
    game.step("SIGHUP")
    game.key("Return")
    game.main = game.wait_alone(MAIN_CAPTION)
    finish(game)
