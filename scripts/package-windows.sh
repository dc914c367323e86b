#!/usr/bin/env bash
# Makes what Windows users get from a Windows build: the portable zip and the NSIS installer.
set -euo pipefail

if [[ "${1:-}" == "--help" || "${1:-}" == "-h" || $# -gt 1 ]]; then
  cat <<'HELP'
Usage: scripts/package-windows.sh [BUILD_DIR]

Builds the game for Windows into BUILD_DIR (default: build-windows) with scripts/build-windows.sh,
then makes with CPack, in BUILD_DIR/package:
  tolmi-VERSION-windows-x64.zip  the portable game: tolmi.exe, its fonts folder, the licences and a
                                 short readme in Russian and English; runs from any folder
  tolmi-VERSION-windows-x64.exe  the installer (NSIS): for the current user, no administrator
                                 rights; a Start-menu entry with the game's icon and an uninstaller;
                                 /S installs silently
HELP
  [[ $# -gt 1 ]] && exit 2
  exit 0
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-windows}")"
if ! command -v makensis >/dev/null; then
  echo "package-windows.sh: makensis is missing: scripts/install-deps.sh scripts/packages-windows.txt" >&2
  exit 1
fi
"$root/scripts/build-windows.sh" "$build"
rm -rf "$build/package"
(cd "$build" && cpack --config CPackConfig.cmake -B "$build/package" >"$build/cpack.log" 2>&1) || {
  cat "$build/cpack.log" >&2
  exit 1
}
rm -rf "$build/package/_CPack_Packages"
for file in "$build/tolmi.exe" "$build"/package/*.zip "$build"/package/*.exe; do
  printf '%-60s %6.1f MB\n' "${file#"$build"/}" "$(($(stat -c %s "$file") * 10 / 1048576))e-1"
done
