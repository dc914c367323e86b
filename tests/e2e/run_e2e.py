#!/usr/bin/python3
"""Runs one group of end-to-end cases against the built game in a private X session.

Exit status: 0 when every case passed, 1 when one failed, 77 (ctest's skip) when a tool the
group needs is missing; under CI a missing tool fails instead, so that CI never skips these.
On a failure the screens of every step of that case are written as PNG files, with the game's
output, to the artefact folder.
"""

import argparse
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import accessibility  # noqa: E402
from cases import GROUPS, SCREENS  # noqa: E402
from game import CaseFailure, Game, faketime_library  # noqa: E402
from xsession import SessionError, XSession  # noqa: E402

SKIP = 77
DISPLAYS = range(120, 161)
X_TOOLS = ["Xvfb", "openbox", "xdotool", "wmctrl", "xclip", "xwininfo", "xprop"]


class OutOfTime(Exception):
    pass


class Context:
    """What a case gets: the program, the odds tool, a work folder, the X session, and launch()."""

    def __init__(self, program, workdir, session, wait_scale, odds=None):
        self.program = program
        self.odds = odds
        self.workdir = workdir
        self.session = session
        self.wait_scale = wait_scale
        self.steps = []
        self.log_path = None
        self._games = []

    def launch(self, program=None, frozen_clock=None, accessible=False, env=None):
        game = Game(self.session, program or self.program, self.log_path, self.steps, frozen_clock=frozen_clock,
                    accessible=accessible, wait_scale=self.wait_scale, env=env)
        self._games.append(game)
        return game

    def stop_games(self):
        for game in self._games:
            game.stop()
        self._games = []


def missing_tools(needs_x, needs_accessibility):
    missing = []
    if needs_x:
        missing += [tool for tool in X_TOOLS if shutil.which(tool) is None]
        if faketime_library() is None:
            missing.append("libfaketime (package faketime)")
    if needs_accessibility:
        if shutil.which("dbus-daemon") is None:
            missing.append("dbus-daemon")
        if not accessibility.available():
            missing.append("the accessibility bindings (python3-gi, gir1.2-atspi-2.0)")
    return missing


def display_order(preferred):
    numbers = list(DISPLAYS)
    start = numbers.index(preferred) if preferred in numbers else 0
    return numbers[start:] + numbers[:start]


def slug(name):
    return "".join(c if c.isalnum() else "_" for c in name).strip("_")[:80]


def run_group(args, cases, needs_x, needs_accessibility):
    os.makedirs(args.artefacts, exist_ok=True)
    for old in glob.glob(os.path.join(args.artefacts, "*")):
        shutil.rmtree(old, ignore_errors=True) if os.path.isdir(old) else os.remove(old)
    workdir = tempfile.mkdtemp(prefix="tolmi-e2e-")
    if not os.environ.get("XDG_RUNTIME_DIR"):
        runtime = os.path.join(workdir, "runtime")
        os.mkdir(runtime, 0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime
    session = None
    passed = failed = 0
    try:
        if needs_x:
            try:
                session = XSession(display_order(args.display), workdir, accessibility=needs_accessibility,
                                   screen=SCREENS.get(args.group))
            except SessionError as error:
                for log in glob.glob(os.path.join(workdir, "*.log")):
                    shutil.copy(log, args.artefacts)
                print("FAIL the X session did not start: %s (logs in %s)" % (error, args.artefacts))
                return 1
            print("X session on display %s" % session.display)
        for name, case in cases:
            ctx = Context(args.program, workdir, session, args.wait_scale, args.odds)
            ctx.log_path = os.path.join(workdir, slug(name) + ".log")
            started = time.monotonic()
            failure = None
            try:
                case(ctx)
            except (CaseFailure, SessionError, OutOfTime, RuntimeError, subprocess.TimeoutExpired) as error:
                failure = str(error) or type(error).__name__
            finally:
                ctx.stop_games()
            seconds = time.monotonic() - started
            if failure is None:
                passed += 1
                print("PASS %s (%.1f s)" % (name, seconds))
                if session:
                    session.discard_snapshots()
                continue
            failed += 1
            print("FAIL %s (%.1f s): %s" % (name, seconds, failure))
            folder = os.path.join(args.artefacts, slug(name))
            os.makedirs(folder, exist_ok=True)
            shots = session.save_snapshots(folder) if session else 0
            if os.path.exists(ctx.log_path):
                shutil.copy(ctx.log_path, os.path.join(folder, "program-output.log"))
            with open(os.path.join(folder, "steps.txt"), "w", encoding="utf-8") as steps:
                steps.write("\n".join(ctx.steps) + "\n")
            print("  steps: " + " | ".join(ctx.steps[-12:]))
            print("  %d screenshots and the program's output in %s" % (shots, folder))
    finally:
        if session:
            session.close()
        shutil.rmtree(workdir, ignore_errors=True)
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--group", required=True, choices=sorted(GROUPS))
    parser.add_argument("--program", required=True, help="the built game")
    parser.add_argument("--odds", help="the built tolmi-odds, for the cases that replay a game")
    parser.add_argument("--display", type=int, default=DISPLAYS[0], help="X display number to try first")
    parser.add_argument("--artefacts", required=True, help="folder for screenshots of failed cases")
    parser.add_argument("--wait-scale", type=float, default=1.0, help="factor on every wait (slow builds)")
    parser.add_argument("--time-limit", type=int, default=80, help="seconds for the whole group")
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    if args.odds:
        args.odds = os.path.abspath(args.odds)

    cases, needs_x, needs_accessibility = GROUPS[args.group]
    missing = missing_tools(needs_x, needs_accessibility)
    if missing:
        print("e2e %s: missing %s" % (args.group, ", ".join(missing)))
        if os.environ.get("CI"):
            print("CI must run the end-to-end tests: install scripts/packages-test.txt")
            return 1
        print("SKIPPED: install scripts/packages-test.txt to run the end-to-end tests")
        return SKIP

    def out_of_time(_signal, _frame):
        raise OutOfTime("the group ran out of its %d s" % args.time_limit)

    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(args.time_limit)
    return run_group(args, cases, needs_x, needs_accessibility)


if __name__ == "__main__":
    sys.exit(main())
