#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal build, then the
# sanitizer build (AddressSanitizer and UndefinedBehaviorSanitizer) over the same suite.
# The whole output goes to build/test.log; the end is one summary of both builds and the output
# of every test that failed.
# Usage: scripts/test.sh [--preset dev|asan]...
#   --preset NAME  build and test only the named presets (given once for each; default: both).
#                  CI's legs in other releases' roots run the normal build alone, to fit its time.
set -euo pipefail
presets=()
while [[ $# -gt 0 ]]; do
  case $1 in
    # --help (or -h) prints the comment above and does nothing else.
    --help | -h)
      awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
      exit 0
      ;;
    --preset)
      if [[ ${2:-} != dev && ${2:-} != asan ]]; then
        echo "test.sh: --preset takes dev or asan" >&2
        exit 2
      fi
      presets+=("$2")
      shift
      ;;
    *)
      echo "test.sh: unknown argument $1 (see --help)" >&2
      exit 2
      ;;
  esac
  shift
done
[[ ${#presets[@]} -gt 0 ]] || presets=(dev asan)
cd "$(dirname "$0")/.."
scripts/install-deps.sh --build-deps=pkg.tolmi.wayland-input scripts/packages-build.txt scripts/packages-test.txt scripts/packages-package.txt

mkdir -p build
log=build/test.log
: >"$log"

# Qt wants a private runtime folder; without one every test run warns (and Qt makes one of its
# own in /tmp). One made here is removed at the end.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/tolmi-runtime.XXXXXX)
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
export XDG_RUNTIME_DIR
chmod 700 "$XDG_RUNTIME_DIR"

# As many tests at once as there are cores, up to 8: the X session tests wait on real windows
# and should not fight for a small machine.
cores=$(nproc)
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$((cores < 8 ? cores : 8))}"

# The code's format first: reported now, and it fails the run at the end.
format_ok=true
if ! scripts/check-format.sh >build/format.log 2>&1; then
  format_ok=false
  differing=$(grep -E "^[^ ].*: error:" build/format.log | cut -d: -f1 | sort -u || true)
  if [[ -n $differing ]]; then
    echo "== format: C++ files differ from .clang-format (scripts/check-format.sh --fix formats them):"
    sed 's/^/   /' <<<"$differing"
  else
    echo "== format: the check could not run:"
    tail -n 3 build/format.log | sed 's/^/   /'
  fi
fi
cat build/format.log >>"$log"

results=()
for preset in "${presets[@]}"; do
  echo "== $preset: configure, build and test (output in $log)"
  rm -f "build/$preset/test-results.xml"
  started=$SECONDS
  # The workflow's steps one by one, so that the tests run as many at once as chosen above
  # (the presets' own level, 8, is for a machine with the cores for it).
  if ! { cmake --preset "$preset" && cmake --build --preset "$preset" &&
    ctest --preset "$preset" --parallel "$CTEST_PARALLEL_LEVEL"; } >>"$log" 2>&1 &&
    [[ ! -f build/$preset/test-results.xml ]]; then
    echo "== $preset: the build failed; the end of $log:"
    tail -n 40 "$log"
  fi
  results+=("$preset=build/$preset/test-results.xml:$((SECONDS - started))")
done
status=0
python3 scripts/test_summary.py "${results[@]}" || status=$?
if ! $format_ok; then
  echo "== format: FAILED (see above)"
  status=1
fi
exit "$status"
