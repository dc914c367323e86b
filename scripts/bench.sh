#!/usr/bin/env bash
# Builds the benchmarks with the dev preset and runs them: two generator steps (the floor), the
# throw rules on integers and one click on the offscreen window, side by side, then the figures
# against the speed goals. Extra arguments go to the benchmark (e.g. --benchmark_filter=Click).
# Usage: scripts/bench.sh [benchmark flags...]
# TOLMI_BENCH_BUILD=<folder> builds in that folder (same settings as the dev preset) instead of
# build/dev.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${TOLMI_BENCH_BUILD:-build/dev}"
cmake --preset dev -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j 8 --target tolmi_bench

# Qt wants a private runtime folder; without one it warns.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/tolmi-runtime.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

if [[ $# -eq 0 ]]; then
  # Repetitions in random order, so that a busy moment of the machine does not land on one figure.
  set -- --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
fi
exec "$build_dir/bench/tolmi_bench" "$@"
