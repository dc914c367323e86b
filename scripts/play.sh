#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
# Usage: scripts/play.sh
set -euo pipefail
# --help (or -h) prints the comment above and does nothing else.
if [[ ${1:-} == --help || ${1:-} == -h ]]; then
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
  exit 0
fi
cd "$(dirname "$0")/.."
scripts/install-deps.sh --build-deps=nocheck --depends scripts/packages-build.txt
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/tolmi
