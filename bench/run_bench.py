#!/usr/bin/env python3
"""Runs every benchmark of the project in one private X session and ends with one table: each
figure, its floor measured in the same run, the ratio, the goal and whether it is met.

- tolmi_bench (Google Benchmark, repetitions in random order, medians): the generator floor, the
  throw rules, the odds simulation, clicks on the shown window in turn with clicks on the floor
  window (the ratio is the median of the batch ratios), the click handler alone, a character,
  Backspace and Enter typed at the top of Memo1 when empty, half full and nearly full against a
  plain QPlainTextEdit of the same size, font and text (median of the batch ratios), and pastes of 1,
  2, 4 and 8 MB into Memo1 (which keeps its limit of 2^18 units), and of 1 MB and 256 KB from
  another program's clipboard (xclip), against a plain QPlainTextEdit given the text the memo keeps
  (one pair each);
- start-up (startup_bench.py): the game against tolmi_startup_floor, whole processes in turn;
- start-up on Wayland (wayland_startup.py, weston headless with the project's input module): the
  game against the same floor with QT_WAYLAND_DISABLE_WINDOWDECORATION=1, to the prompt's first
  frame; left out, with a note, where weston or the module is missing;
- tolmi-odds on its longest game that never ends (3000 throws): time and peak memory, and the
  time against 1500 throws (the growth, linear at about 2x);
- tolmi-odds --find-start over the whole UTC day on 2 cores (taskset -c 0,1).

Usage: bench/run_bench.py --build BUILD_DIR [--pairs N] [--floor-first] [benchmark flags...]
Benchmark flags replace the default repetitions (e.g. --benchmark_filter=Click). The exit status
is 0 whatever the figures: the table says which goals are met.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import startup_bench  # noqa: E402
import wayland_startup  # noqa: E402
from xsession import XSession  # noqa: E402

DEFAULT_BENCHMARK_FLAGS = ["--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                           "--benchmark_report_aggregates_only=true"]


def run_benchmarks(build, env, flags, workdir):
    """Runs tolmi_bench with its console report shown; returns {name: median entry} from its JSON."""
    out = os.path.join(workdir, "bench.json")
    bench_env = dict(env)
    bench_env["QT_QPA_PLATFORM"] = "xcb"
    subprocess.run([os.path.join(build, "bench", "tolmi_bench"), *flags, "--benchmark_out=" + out,
                    "--benchmark_out_format=json"], env=bench_env, check=True)
    with open(out) as report:
        entries = json.load(report)["benchmarks"]
    figures = {}
    for entry in entries:
        if entry.get("error_occurred"):
            continue
        median = entry.get("run_type") == "aggregate" and entry.get("aggregate_name") == "median"
        single = entry.get("run_type") == "iteration" and entry.get("repetitions", 1) <= 1
        if median or single:
            figures[entry["run_name"]] = entry
    return figures


_UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def seconds(entry):
    return entry["real_time"] * _UNIT_SECONDS[entry["time_unit"]]


def rows_from_benchmarks(figures):
    rows = []
    floor = figures.get("TwoMersenneSteps")
    throw = figures.get("CoreThrow")
    if floor and throw:
        rows.append(("throw rules, one throw on integers", "%.2f ns" % (seconds(throw) * 1e9),
                     "two generator steps %.2f ns" % (seconds(floor) * 1e9), seconds(throw) / seconds(floor),
                     "at most", 1.5))
    for stake in (100, 250):
        simulated = figures.get("SimulatedThrows/%d" % stake)
        if floor and simulated:
            rate = simulated["items_per_second"]
            floor_rate = floor["items_per_second"]
            rows.append(("odds simulation, stake %d, one core" % stake, "%.1f M throws/s" % (rate / 1e6),
                         "generator %.1f M/s" % (floor_rate / 1e6), rate / floor_rate, "at least", 0.5))
    click = figures.get("ShownWindowClickVsFloor/manual_time")
    if click:
        rows.append(("click on the shown window, until painted", "%.1f us" % click["game_us"],
                     "plain Qt window %.1f us" % click["floor_us"], click["ratio"], "at most", 1.2))
    for fill, fill_name in enumerate(("empty", "half full", "1000 units short of its limit")):
        keys = next((entry for name, entry in figures.items() if name.startswith("MemoKeysVsPlain/%d/" % fill)), None)
        for key, key_name in (("char", "a character"), ("backspace", "Backspace"), ("enter", "Enter")):
            if keys:
                rows.append(("%s at the top of Memo1, %s, until painted" % (key_name, fill_name),
                             "%.1f us" % keys[key + "_game_us"], "plain QPlainTextEdit %.1f us" % keys[key + "_floor_us"],
                             keys[key + "_ratio"], "at most", 1.2))
    for megabytes in (1, 2, 4, 8):
        paste = next((entry for name, entry in figures.items()
                      if name.startswith("MemoPasteVsPlain/%d/" % megabytes)), None)
        if paste:
            rows.append(("paste of %d MB of pay rows into Memo1, until handled" % megabytes, "%.2f s" % paste["game_s"],
                         "plain QPlainTextEdit %.2f s" % paste["floor_s"], paste["ratio"], "at most", 1.2))
    for kilobytes, size_name in ((1024, "1 MB"), (256, "the limit, 256 KB")):
        paste = next((entry for name, entry in figures.items()
                      if name.startswith("MemoPasteFromOtherProgram/%d/" % kilobytes)), None)
        if paste:
            rows.append(("paste of %s of pay rows from another program into Memo1" % size_name,
                         "%.2f s" % paste["game_s"], "plain QPlainTextEdit %.2f s" % paste["floor_s"], paste["ratio"],
                         "at most", 1.2))
    handler = figures.get("Button1ClickHandlerOnly")
    if handler:
        rows.append(("Button1Click handler alone, window never shown", "%.1f us" % (seconds(handler) * 1e6),
                     "-", None, None, None))
    return rows


def rows_from_startup(result):
    def row(label, key, unit, scale):
        game, floor, ratio = result[key]
        return (label, "%.1f %s" % (game * scale, unit), "plain Qt program %.1f %s" % (floor * scale, unit), ratio,
                "at most", 1.05)

    return [
        row("start-up to the stake prompt mapped", "to_prompt", "ms", 1e3),
        row("start-up to the main window mapped", "to_window", "ms", 1e3),
        row("peak memory to the main window", "peak_kib", "MiB", 1 / 1024),
    ]


def wayland_row(build, workdir, pairs):
    """The Wayland start-up row, or None (and why) where weston or the input module is missing."""
    module = os.path.join(build, "tests", "wayland", "tolmi_weston_input.so")
    if shutil.which("weston") is None or not os.path.exists(module):
        return None, "no Wayland row: weston or %s is missing" % module
    from wlsession import WestonSession
    session = WestonSession(module, workdir)
    try:
        game, floor, ratio = wayland_startup.measure(session, [os.path.join(build, "tolmi")],
                                                     [os.path.join(build, "bench", "tolmi_startup_floor")], pairs)
    finally:
        session.close()
    return ("start-up on Wayland to the stake prompt's first frame", "%.1f ms" % (game * 1e3),
            "plain Qt program, no Qt frame %.1f ms" % (floor * 1e3), ratio, "at most", 1.05), None


def odds_endless_row(build, workdir, runs=5):
    """The odds tool on the longest endless game it takes: median wall time and peak memory,
    as GNU time reports them (a child of this Python process would count its size too)."""
    report = os.path.join(workdir, "odds-time.txt")
    argv = ["/usr/bin/time", "-f", "%e %M", "-o", report, os.path.join(build, "tolmi-odds"), "--stake", "0",
            "--endless-throws", "3000"]
    walls, peaks = [], []
    for _ in range(runs):
        subprocess.run(argv, stdout=subprocess.DEVNULL, check=True)
        with open(report) as figures:
            wall, peak = figures.read().split()[-2:]
        walls.append(float(wall))
        peaks.append(int(peak) / 1024)
    wall, peak = statistics.median(walls), statistics.median(peaks)
    return ("tolmi-odds --stake 0 --endless-throws 3000", "%.2f s, %.1f MiB" % (wall, peak), "-", None,
            "under 0.3 s and 20 MiB", wall < 0.3 and peak < 20)


def display_range(text):
    """The X display numbers of TOLMI_BENCH_DISPLAYS ("150-169", or one number), else 150-169."""
    if not text:
        return range(150, 170)
    first, _, last = text.partition("-")
    try:
        first, last = int(first), int(last or first)
    except ValueError:
        first = last = -1
    if first < 0 or last < first:
        sys.exit("run_bench.py: TOLMI_BENCH_DISPLAYS must be FIRST-LAST (display numbers, e.g. 150-169), not %r"
                 % text)
    return range(first, last + 1)


def odds_growth_row(build, pairs=7):
    """How the endless game's time grows: 3000 throws against 1500, run in turn, pair by pair
    (the median of the pair ratios); linear growth gives about 2."""
    odds = os.path.join(build, "tolmi-odds")

    def wall(throws):
        started = time.perf_counter()
        subprocess.run([odds, "--stake", "0", "--endless-throws", str(throws)], stdout=subprocess.DEVNULL, check=True)
        return time.perf_counter() - started

    wall(3000)  # uncounted
    longer, shorter = [], []
    for _ in range(pairs):
        longer.append(wall(3000))
        shorter.append(wall(1500))
    ratio = statistics.median(a / b for a, b in zip(longer, shorter))
    return ("tolmi-odds --endless-throws 3000 against 1500, side by side", "%.3f s" % statistics.median(longer),
            "1500 throws %.3f s" % statistics.median(shorter), ratio, "at most", 2.5)


# A game of 50 roubles started at 12:34:56.316 UTC shows these rolls first.
FIND_START_ROLLS = "333,225,124,343"


def odds_find_start_row(build, runs=3):
    """The search of the whole UTC day for the start of a game from four rolls, on 2 cores
    (taskset -c 0,1): median wall time."""
    argv = ["taskset", "-c", "0,1", os.path.join(build, "tolmi-odds"), "--find-start", FIND_START_ROLLS, "--stake",
            "$32", "--throws", "1"]
    walls = []
    for _ in range(runs):
        started = time.perf_counter()
        result = subprocess.run(argv, capture_output=True, text=True, check=True)
        walls.append(time.perf_counter() - started)
        if not result.stdout.startswith("12:34:56.316  45296316\n"):
            raise RuntimeError("tolmi-odds --find-start did not find 12:34:56.316: " + result.stdout[:200])
    wall = statistics.median(walls)
    return ("tolmi-odds --find-start, 4 rolls, the whole UTC day on 2 cores", "%.2f s" % wall, "-", None,
            "under 15 s", wall < 15)


def print_table(rows, note):
    header = ("figure", "measured", "floor", "ratio", "goal", "met")
    lines = []
    for label, value, floor, ratio, direction, goal in rows:
        if isinstance(goal, bool):  # a goal of its own, not a ratio
            lines.append((label, value, floor, "-", direction, "met" if goal else "NOT MET"))
            continue
        if ratio is None:
            lines.append((label, value, floor, "-", "-", "-"))
            continue
        met = ratio <= goal if direction == "at most" else ratio >= goal
        lines.append((label, value, floor, "%.3fx" % ratio, "%s %.2fx" % (direction, goal), "met" if met else "NOT MET"))
    widths = [max(len(line[i]) for line in [header, *lines]) for i in range(len(header))]
    print()
    print(note)
    print(" | ".join(h.ljust(w) for h, w in zip(header, widths)))
    print("-+-".join("-" * w for w in widths))
    for line in lines:
        print(" | ".join(cell.ljust(w) for cell, w in zip(line, widths)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--pairs", type=int, default=100, help="start-up pairs counted (default 100)")
    parser.add_argument("--floor-first", action="store_true",
                        help="start the first start-up pair with the floor (the order reversed)")
    args, flags = parser.parse_known_args()
    build = os.path.abspath(args.build)
    displays = display_range(os.environ.get("TOLMI_BENCH_DISPLAYS", ""))
    with tempfile.TemporaryDirectory(prefix="tolmi-bench-") as workdir:
        session = XSession(displays, workdir)
        try:
            figures = run_benchmarks(build, session.env, flags or DEFAULT_BENCHMARK_FLAGS, workdir)
            startup = startup_bench.measure(session.env, session.display, [os.path.join(build, "tolmi")],
                                            [os.path.join(build, "bench", "tolmi_startup_floor")], args.pairs,
                                            reverse=args.floor_first)
        finally:
            session.close()
        wayland, missing = wayland_row(build, workdir, args.pairs)
        odds = [odds_endless_row(build, workdir), odds_growth_row(build), odds_find_start_row(build)]
    rows = rows_from_benchmarks(figures) + rows_from_startup(startup) + ([wayland] if wayland else []) + odds
    print_table(rows, "Figures against their floors (medians; start-up: %d pairs, %s, ratios pair by pair)"
                % (startup["pairs"], startup["order"]))
    if missing:
        print(missing)


if __name__ == "__main__":
    main()
