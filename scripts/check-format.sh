#!/usr/bin/env bash
# Fails on every C++ file that clang-format-19 would change (the style is .clang-format at the
# root; tables keep their columns inside "// clang-format off" guards). With --fix it formats them.
# Usage: scripts/check-format.sh [--fix]
set -euo pipefail
# --help (or -h) prints the comment above and does nothing else.
if [[ ${1:-} == --help || ${1:-} == -h ]]; then
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
  exit 0
fi
cd "$(dirname "$0")/.."
# One formatter version on every Debian release: another version formats some lines differently.
formatter=clang-format-19
if ! command -v "$formatter" >/dev/null; then
  echo "check-format: $formatter is missing (Debian package $formatter, in scripts/packages-test.txt)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if [[ ${1:-} == --fix ]]; then
  exec "$formatter" -i "${files[@]}"
fi
if ! "$formatter" --dry-run --Werror "${files[@]}"; then
  echo "check-format: the files above are not formatted; scripts/check-format.sh --fix formats them" >&2
  exit 1
fi
echo "check-format: ${#files[@]} C++ files formatted"
