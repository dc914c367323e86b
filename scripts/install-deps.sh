#!/usr/bin/env bash
# Installs the Debian packages named in the given lists that are not installed yet.
# Usage: scripts/install-deps.sh scripts/packages-build.txt [more lists...]
# A line may offer alternatives, "libweston-10-dev | libweston-14-dev": one installed satisfies it,
# and otherwise the first that apt's lists know is installed (Debian releases name some packages
# differently).
set -euo pipefail
# --help (or -h) prints the comment above and does nothing else.
if [[ ${1:-} == --help || ${1:-} == -h ]]; then
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
  exit 0
fi

installed() { [[ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" == "install ok installed" ]]; }
# (the whole answer is read: grep -q leaving early would fail the pipe under pipefail)
known() { [[ $(apt-cache policy "$1" 2>/dev/null) =~ Candidate:\ [^\(] ]]; }

groups=()
for list in "$@"; do
  while read -r line; do
    line=${line%%#*}
    [[ -z "${line//[[:space:]]/}" ]] && continue
    groups+=("$(tr -s '[:space:]' ' ' <<<"$line" | sed 's/^ //; s/ $//')")
  done <"$list"
done

open_groups=()
for group in "${groups[@]}"; do
  satisfied=false
  IFS='|' read -ra choices <<<"$group"
  for choice in "${choices[@]}"; do
    installed "${choice// /}" && satisfied=true && break
  done
  $satisfied || open_groups+=("$group")
done
[[ ${#open_groups[@]} -eq 0 ]] && exit 0

sudo=()
if [[ "$(id -u)" -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "Missing Debian packages: ${open_groups[*]}" >&2
    echo "Installing them needs root: run this as root, or install sudo first." >&2
    exit 1
  fi
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq

missing=()
for group in "${open_groups[@]}"; do
  IFS='|' read -ra choices <<<"$group"
  chosen=
  for choice in "${choices[@]}"; do
    choice=${choice// /}
    if known "$choice"; then
      chosen=$choice
      break
    fi
  done
  if [[ -z $chosen ]]; then
    echo "install-deps: apt's lists have no package of \"$group\"" >&2
    exit 1
  fi
  missing+=("$chosen")
done

echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
