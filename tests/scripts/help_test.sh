#!/bin/sh
# Every script under scripts/ answers --help with its usage and does nothing else: each runs with a
# PATH that holds only the shell, awk, cat and python3, so a script that went on to its work
# (cmake, apt-get, nproc, git, mktemp ...) fails with "not found" on standard error.
# Usage: help_test.sh SCRIPTS_DIR
scripts=$1
tools=$(mktemp -d "${TMPDIR:-/tmp}/tolmi-help.XXXXXX")
trap 'rm -rf "$tools"' EXIT
for tool in bash sh awk cat; do
  ln -s "$(command -v "$tool")" "$tools/$tool"
done
# Debian's own interpreter, as the desktop tests take it (a python3 earlier on PATH may be a
# wrapper script that needs more tools than these).
if [ -x /usr/bin/python3 ]; then
  ln -s /usr/bin/python3 "$tools/python3"
else
  ln -s "$(command -v python3)" "$tools/python3"
fi

faults=0
for script in "$scripts"/*; do
  [ -x "$script" ] || continue
  name=$(basename "$script")
  out=$(PATH=$tools "$script" --help 2>"$tools/stderr")
  status=$?
  if [ $status -ne 0 ] || [ -s "$tools/stderr" ] || ! printf '%s\n' "$out" | grep -q "Usage"; then
    echo "FAULT: $name --help: status $status, no usage or something more was done:" >&2
    printf '%s\n' "$out" | head -n 5 >&2
    cat "$tools/stderr" >&2
    faults=$((faults + 1))
  else
    echo "$name --help: $(printf '%s\n' "$out" | grep -m1 Usage)"
  fi
done
# With nothing to install, install-deps.sh says how it is used and fails, rather than doing nothing.
out=$(PATH=$tools "$scripts/install-deps.sh" 2>&1)
status=$?
if [ $status -ne 2 ] || ! printf '%s\n' "$out" | grep -q "^Usage"; then
  echo "FAULT: install-deps.sh without arguments: status $status, output: $out" >&2
  faults=$((faults + 1))
fi
[ $faults -eq 0 ]
