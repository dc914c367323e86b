#!/usr/bin/env bash
# Builds the fuzz target for the integer text conversion with clang++ (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for a bounded time from the committed seed corpus.
# Usage: scripts/fuzz.sh [seconds, default 30] [build folder, default build/fuzz]
# Inputs the run finds new go to <build folder>/corpus; a disagreement or a crash stops the run,
# leaves the input in <build folder>/artifacts and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir="$PWD"
seconds="${1:-30}"
build_dir="${2:-$source_dir/build/fuzz}"

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing (packages clang and libclang-rt-14-dev, scripts/packages-test.txt)" >&2
  exit 2
fi

cmake -S fuzz -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j 8

mkdir -p "$build_dir/corpus" "$build_dir/artifacts"
# The first folder takes the new inputs, so the committed seeds stay as they are.
exec "$build_dir/integer_text_fuzz" "$build_dir/corpus" fuzz/corpus \
  -dict=fuzz/integer_text.dict -max_total_time="$seconds" -max_len=64 -timeout=5 \
  -artifact_prefix="$build_dir/artifacts/" -print_final_stats=1
