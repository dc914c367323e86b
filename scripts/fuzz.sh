#!/usr/bin/env bash
# Builds the fuzz targets with clang++ (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a bounded time from its committed seed corpus:
#  - integer_text_fuzz: the conversion of a UTF-8 text, up to the field's 255 characters (1020 bytes);
#  - qt_road_fuzz: the whole road from the field's text (255 UTF-16 units, 510 bytes) to the message.
# Usage: scripts/fuzz.sh [seconds for each target, default 30] [build folder, default build/fuzz]
# Inputs a run finds new go to <build folder>/corpus and <build folder>/qt_corpus; a disagreement
# or a crash stops the run, leaves the input in <build folder>/artifacts and makes the script fail.
set -euo pipefail
# --help (or -h) prints the comment above and does nothing else.
if [[ ${1:-} == --help || ${1:-} == -h ]]; then
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
  exit 0
fi
cd "$(dirname "$0")/.."
source_dir="$PWD"
seconds="${1:-30}"
build_dir="${2:-$source_dir/build/fuzz}"

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing (Debian's clang and libclang-rt-dev)" >&2
  exit 2
fi

cmake -S fuzz -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j 8

mkdir -p "$build_dir/corpus" "$build_dir/qt_corpus" "$build_dir/artifacts"
# The first folder takes the new inputs, so the committed seeds stay as they are.
"$build_dir/integer_text_fuzz" "$build_dir/corpus" fuzz/corpus \
  -dict=fuzz/integer_text.dict -max_total_time="$seconds" -max_len=1020 -timeout=5 \
  -artifact_prefix="$build_dir/artifacts/" -print_final_stats=1
exec "$build_dir/qt_road_fuzz" "$build_dir/qt_corpus" fuzz/qt_corpus \
  -max_total_time="$seconds" -max_len=510 -timeout=5 \
  -artifact_prefix="$build_dir/artifacts/qt-" -print_final_stats=1
