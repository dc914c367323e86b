#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks that every file lands in its standard
# place, that the desktop entry starts the installed program by its name (found on PATH, so the
# entry holds wherever the tree is installed) under the window class the program gets, and that
# AppStream accepts the installed tree as a whole (validate_metainfo.sh, with APPSTREAMCLI).
# ODDS is ON when the odds tool was built.
# Usage: check_install.sh BUILD_DIR APP_ID PREFIX BINDIR DATADIR MANDIR DOCDIR ODDS APPSTREAMCLI
set -euo pipefail

if [[ $# -ne 9 ]]; then
  echo "usage: $0 BUILD_DIR APP_ID PREFIX BINDIR DATADIR MANDIR DOCDIR ODDS APPSTREAMCLI" >&2
  exit 2
fi
build=$1 app_id=$2 prefix=$3 bindir=$4 datadir=$5 mandir=$6 docdir=$7 odds=$8 appstreamcli=$9

root=$(mktemp -d "${TMPDIR:-/tmp}/tolmi-install.XXXXXX")
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" >/dev/null

faults=0
fault() {
  echo "FAULT: $*" >&2
  faults=$((faults + 1))
}

program=$bindir/tolmi
desktop=$datadir/applications/$app_id.desktop
expected=(
  "$desktop"
  "$datadir/metainfo/$app_id.metainfo.xml"
  "$mandir/man6/tolmi.6.gz"
  "$mandir/ru/man6/tolmi.6.gz"
  "$docdir/copyright"
  "$docdir/changelog.gz"
)
manuals=("$mandir/man6/tolmi.6.gz" "$mandir/ru/man6/tolmi.6.gz")
if [[ $odds == ON ]]; then
  expected+=("$mandir/man6/tolmi-odds.6.gz")
  manuals+=("$mandir/man6/tolmi-odds.6.gz")
  [[ -x $root$bindir/tolmi-odds ]] || fault "no executable at $bindir/tolmi-odds"
fi
for size in 16 22 24 32 48 64 128 256; do
  expected+=("$datadir/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
expected+=("$datadir/icons/hicolor/scalable/apps/$app_id.svg")
[[ -x $root$program ]] || fault "no executable at $program"
for file in "${expected[@]}"; do
  [[ -f $root$file ]] || fault "missing $file"
done

# Every installed file stays under the prefix.
while IFS= read -r file; do
  [[ $file == "$root$prefix"/* ]] || fault "installed outside $prefix: ${file#"$root"}"
done < <(find "$root" -type f)

# The entry's keys agree with what was installed: the program it starts, the icon it names,
# and a window class equal to the program's file name, which is what Qt gives the window.
if [[ -f $root$desktop ]]; then
  key() { sed -n "s/^$1=//p" "$root$desktop"; }
  [[ $(key Exec) == "$(basename "$program")" ]] || fault "Exec=$(key Exec), expected $(basename "$program")"
  [[ $(key Icon) == "$app_id" ]] || fault "Icon=$(key Icon), expected $app_id"
  [[ $(key StartupWMClass) == "$(basename "$program")" ]] ||
    fault "StartupWMClass=$(key StartupWMClass) does not match the program's name tolmi"
fi

# Compressed as Debian wants (gzip -9n): no file name and no time stamp in the gzip header.
for gz in "${manuals[@]}" "$docdir/changelog.gz"; do
  [[ -f $root$gz ]] || continue
  gzip -t "$root$gz" || fault "$gz is not a valid gzip file"
  header=$(od -An -tx1 -N8 "$root$gz" | tr -d ' \n')
  [[ ${header:6:2} == 00 ]] || fault "$gz stores a file name (gzip flags ${header:6:2})"
  [[ ${header:8:8} == 00000000 ]] || fault "$gz stores a time stamp"
done

if ! report=$("$(dirname "$0")/validate_metainfo.sh" "$appstreamcli" validate-tree "$root$prefix" 2>&1); then
  fault "appstreamcli validate-tree: $report"
fi

if [[ $faults -ne 0 ]]; then
  echo "$faults fault(s) in the installed tree:" >&2
  (cd "$root" && find . -type f | sort) >&2
  exit 1
fi
echo "installed tree is complete: ${#expected[@]} data files and $program"
