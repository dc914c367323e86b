#!/usr/bin/env bash
# Builds the game for 64-bit Windows (tolmi.exe and its test programs) in the given build folder,
# from the same CMake tree as the Linux build, with the static cross Qt of build-cross-qt.sh.
set -euo pipefail

if [[ "${1:-}" == "--help" || "${1:-}" == "-h" || $# -gt 1 ]]; then
  cat <<'HELP'
Usage: scripts/build-windows.sh [BUILD_DIR]

Builds (or reuses) the static cross Qt (scripts/build-cross-qt.sh), then configures and builds the
game for x86_64-w64-mingw32 into BUILD_DIR (default: build-windows): BUILD_DIR/tolmi.exe and the test
programs, whose ctest entries run through wine64. TOLMI_JOBS sets the parallel jobs (default: the
number of cores, at most 8).
HELP
  [[ $# -gt 1 ]] && exit 2
  exit 0
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-windows}")"
qt="$(TOLMI_JOBS="${TOLMI_JOBS:-}" "$root/scripts/build-cross-qt.sh" | tail -1)"
jobs="${TOLMI_JOBS:-$(nproc)}"
((jobs > 8)) && jobs=8
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"

mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$qt" -DCMAKE_FIND_ROOT_PATH="$qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
  -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/lib/wine/wine64 \
  -DTOLMI_WERROR=ON -DTOLMI_ODDS=OFF -DTOLMI_BENCHMARKS=OFF >"$build/configure.log" 2>&1 || {
  cat "$build/configure.log" >&2
  exit 1
}
cmake --build "$build" --parallel "$jobs"
