#!/bin/sh
# scripts/font-caches.sh, as the soak compares with it: a cache rewritten unchanged (a new
# modification time) lists the same; a changed, added or removed cache does not.
set -eu
listing=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
printf 'cache one' >"$folder/a.cache-8"
printf 'cache two' >"$folder/b.cache-8"
before=$("$listing" "$folder" "$folder/missing")
fail() { echo "font-caches: $1"; exit 1; }

touch -d '2001-02-03 04:05:06' "$folder/a.cache-8"
cp -p "$folder/b.cache-8" "$folder/b.tmp" && mv "$folder/b.tmp" "$folder/b.cache-8"
touch "$folder/b.cache-8"
[ "$("$listing" "$folder" "$folder/missing")" = "$before" ] || fail "a cache rewritten unchanged counts as changed"

printf 'cache 1ne' >"$folder/a.cache-8"
touch -d '2001-02-03 04:05:06' "$folder/a.cache-8"
[ "$("$listing" "$folder")" != "$before" ] || fail "a cache changed in place at the same size and time is missed"
printf 'cache one' >"$folder/a.cache-8"
printf 'new' >"$folder/c.cache-8"
[ "$("$listing" "$folder")" != "$before" ] || fail "an added cache is missed"
rm "$folder/c.cache-8" "$folder/b.cache-8"
[ "$("$listing" "$folder")" != "$before" ] || fail "a removed cache is missed"
echo "font-caches: all cases hold"
