#!/usr/bin/env bash
# Prints what the font caches in the given folders hold, one line a file: its path, size and
# SHA-256 checksum, sorted. Two listings are equal when no cache's contents changed, whatever
# their modification times say: another program may rewrite an unchanged cache at any moment.
# Folders that do not exist are left out. Used by scripts/soak.sh.
set -euo pipefail
if [[ ${1:-} == --help || ${1:-} == -h ]]; then
  echo "Usage: scripts/font-caches.sh FOLDER...   (one line a cache file: path, size, SHA-256)"
  exit 0
fi
for folder in "$@"; do
  [ -d "$folder" ] || continue
  find "$folder" -type f -print0 | sort -z | while IFS= read -r -d '' file; do
    printf '%s %s %s\n' "$file" "$(stat -c %s "$file")" "$(sha256sum <"$file" | cut -d' ' -f1)"
  done
done
