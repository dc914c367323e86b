#!/usr/bin/env bash
# The Windows leg of CI: the cross Qt (built or reused), tolmi.exe, the zip and the installer, then
# under Wine the core and GUI tests, one game compared with the Linux window and a silent install.
set -euo pipefail

usage() {
  cat <<'HELP'
Usage: scripts/test-windows.sh [--build-dir DIR] [--linux-program PATH] [--shots DIR] [--help]

Installs what is missing (debian/control's Build-Depends, scripts/packages-*.txt), builds or
reuses the static cross Qt (scripts/build-cross-qt.sh, cached outside the clone), builds tolmi.exe
and its tests and packs the zip and the installer (scripts/package-windows.sh), then runs under
wine64, in a private Xvfb with openbox and a fresh Wine prefix inside the build folder with
Windows' own fonts in its Fonts folder (Wine's copies, from fonts-wine) and no fonts of the machine's:
  - the zip's text files have a byte-order mark and CRLF line ends;
  - the core tests and the GUI tests (ctest in the build folder);
  - one game: the stake prompt, three throws, Alt+F4 and status 0; its client area and pay rows
    compared with the Linux program's in the same display; what Windows has of the window: its
    outer corner at (369, 286), a maximise box, the icon MAINICON (16 colours, 1-bit mask) and one
    task-bar entry, bearing the application title;
  - every road that closes the window (Выход by mouse and by key, the close box, Alt+F4, Close in
    the system menu and on the task bar) ends the game with status 0;
  - at 120 and 144 dpi the client area scales, the corner stays at its place where the frame fits;
  - the installer with /S, the installed game played, the uninstaller with /S: no file, folder,
    Start-menu entry or registry key of the game's left, and nothing written outside the prefix
    (Wine's desktop menu entries are turned off; the run's HOME is a folder of its own, checked
    to stay empty).
Nothing is left running. The time of each step is printed.

  --build-dir DIR       the Windows build folder (default: build/windows)
  --linux-program PATH  the Linux build of the game to compare with (default: build/dev/tolmi,
                        built by scripts/test.sh; built here in build/windows-reference if missing)
  --shots DIR           where the screenshots wine.png and linux.png go (default: the build folder's
                        wine/)
HELP
}

if [[ ${1:-} == --help || ${1:-} == -h ]]; then
  usage
  exit 0
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/windows"
linux_program=""
shots=""
while [[ $# -gt 0 ]]; do
  case "$1" in
  --help | -h)
    usage
    exit 0
    ;;
  --build-dir) build="$(realpath -m "$2")" && shift 2 ;;
  --linux-program) linux_program="$(realpath -m "$2")" && shift 2 ;;
  --shots) shots="$(realpath -m "$2")" && shift 2 ;;
  *)
    echo "test-windows.sh: unknown argument: $1 (see --help)" >&2
    exit 2
    ;;
  esac
done
cd "$root"

step() {
  local what="$1" started=$SECONDS
  shift
  echo "== windows: $what"
  "$@"
  echo "== windows: $what: $((SECONDS - started)) s"
}

step "packages" scripts/install-deps.sh --build-deps=pkg.tolmi.wayland-input scripts/packages-build.txt scripts/packages-test.txt scripts/packages-package.txt scripts/packages-windows.txt
step "cross Qt" scripts/build-cross-qt.sh
step "tolmi.exe, the tests, the zip and the installer" scripts/package-windows.sh "$build"

if [[ -z "$linux_program" ]]; then
  linux_program="$root/build/dev/tolmi"
  if [[ ! -x "$linux_program" ]]; then
    reference="$root/build/windows-reference"
    step "the Linux program to compare with" bash -c \
      "cmake -S '$root' -B '$reference' -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
         -DTOLMI_ODDS=OFF -DTOLMI_BENCHMARKS=OFF >/dev/null && cmake --build '$reference' --target tolmi >/dev/null"
    linux_program="$reference/tolmi"
  fi
fi

installer=("$build"/package/tolmi-*-windows-x64.exe)
zip=("$build"/package/tolmi-*-windows-x64.zip)
args=(--build "$build" --installer "${installer[0]}" --zip "${zip[0]}" --linux-program "$linux_program")
[[ -n "$shots" ]] && args+=(--shots "$shots")
# Debian's own interpreter, for which the desktop tests' modules (pytest, python3-gi) are installed.
step "under Wine" /usr/bin/python3 tests/windows/wine_leg.py "${args[@]}"
