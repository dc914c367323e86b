#!/usr/bin/env bash
# Runs the whole test suite many times in a row with every core kept busy, to find tests that
# fail now and then. Not part of CI: a soak takes long and loads the machine.
# Usage: scripts/soak.sh [runs, default 10] [preset, default dev]
# The load is a busy loop per core, started here and ended here by its process id, whatever way
# the script ends; `stress-ng` is used instead when it is installed. After the runs the script
# checks that the system's and the user's font caches hold what they held before (their
# contents: an unchanged cache that another program rewrote meanwhile is no failure).
set -euo pipefail
# --help (or -h) prints the comment above and does nothing else.
if [[ ${1:-} == --help || ${1:-} == -h ]]; then
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
  exit 0
fi
cd "$(dirname "$0")/.."
runs="${1:-10}"
preset="${2:-dev}"
cores=$(nproc)

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/tolmi-runtime.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$((cores < 8 ? cores : 8))}"

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"

# The font caches that a test must not touch, by contents (scripts/font-caches.sh).
font_caches() {
  scripts/font-caches.sh /var/cache/fontconfig "${HOME:-/nonexistent}/.cache/fontconfig" "${HOME:-/nonexistent}/.fontconfig"
}
caches_before=$(font_caches)

load_pids=()
stop_load() {
  local pid
  for pid in "${load_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${load_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  load_pids=()
}
trap stop_load EXIT INT TERM

if command -v stress-ng >/dev/null; then
  stress-ng --cpu "$cores" --quiet &
  load_pids+=($!)
else
  for _ in $(seq "$cores"); do
    bash -c 'while :; do :; done' &
    load_pids+=($!)
  done
fi
echo "soak: $runs runs of the $preset suite, $cores cores kept busy"

failed_runs=0
started=$SECONDS
for run in $(seq "$runs"); do
  log="build/$preset/soak-run-$run.log"
  begun=$SECONDS
  if ctest --preset "$preset" >"$log" 2>&1; then
    echo "run $run: passed ($((SECONDS - begun)) s)"
  else
    failed_runs=$((failed_runs + 1))
    echo "run $run: FAILED ($((SECONDS - begun)) s), log in $log:"
    sed -n '/The following tests FAILED/,$p' "$log"
  fi
done
stop_load

echo "soak: $((runs - failed_runs)) of $runs runs passed in $((SECONDS - started)) s"
if [ "$(font_caches)" != "$caches_before" ]; then
  echo "soak: the contents of the system's or the user's font cache changed during the runs:"
  diff <(echo "$caches_before") <(font_caches) | head -20 || true
  exit 1
fi
[ "$failed_runs" -eq 0 ]
