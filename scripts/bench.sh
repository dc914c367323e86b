#!/usr/bin/env bash
# Builds the benchmarks with the dev preset and runs every one of them in a private X session
# (Xvfb and openbox), each beside its floor: two generator steps, the throw rules, the odds
# simulation, a click on the shown window and on a plain Qt window, the click handler alone, keys
# typed into the pay table and pastes into it (from this process and from another program)
# against a plain QPlainTextEdit, the start-up against a plain Qt program of the same shape (under
# X, and on Wayland with weston headless), and the odds tool's longest endless game. Ends with
# one table: figure, floor, ratio, goal, met or not (bench/run_bench.py).
# Usage: scripts/bench.sh [--pairs N] [--floor-first] [benchmark flags...]
#   --pairs N      start-up pairs counted (default 100)
#   --floor-first  start the first start-up pair with the floor (the order reversed; the first
#                  of a pair changes from pair to pair either way)
#   benchmark flags (e.g. --benchmark_filter=Click) replace the default five repetitions.
# TOLMI_BENCH_BUILD=<folder> builds in that folder (same settings as the dev preset) instead of
# build/dev. TOLMI_BENCH_DISPLAYS=<first>-<last> are the X display numbers it may take (default
# 150-169), the first free one of them; the Wayland row's compositor takes a socket of its own.
# Installs what is missing first (scripts/install-deps.sh), as scripts/test.sh does, and runs
# Debian's own interpreter, for which the Python packages are installed.
set -euo pipefail
# --help (or -h) prints the comment above and does nothing else.
if [[ ${1:-} == --help || ${1:-} == -h ]]; then
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
  exit 0
fi
cd "$(dirname "$0")/.."
scripts/install-deps.sh scripts/packages-build.txt scripts/packages-test.txt

build_dir="${TOLMI_BENCH_BUILD:-build/dev}"
cmake --preset dev -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j 8 --target tolmi tolmi-odds tolmi_bench tolmi_startup_floor
# The weston input module for the Wayland row, where configure found libweston's headers.
if grep -q "tolmi_weston_input" "$build_dir/build.ninja" 2>/dev/null; then
  cmake --build "$build_dir" -j 8 --target tolmi_weston_input
fi

# Qt wants a private runtime folder; without one it warns.
runtime_dir=""
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  runtime_dir="$(mktemp -d /tmp/tolmi-runtime.XXXXXX)"
  export XDG_RUNTIME_DIR="$runtime_dir"
  trap 'rm -rf "$runtime_dir"' EXIT
fi
chmod 700 "$XDG_RUNTIME_DIR"

/usr/bin/python3 bench/run_bench.py --build "$build_dir" "$@"
