#!/usr/bin/env bash
# Installs the Debian packages that are missing, as apt-get build-dep and apt-get satisfy do.
# Usage: scripts/install-deps.sh [--build-deps[=PROFILES]] [--depends] [LIST...]
#   --build-deps           the Build-Depends of debian/control, with the tests' (apt-get build-dep
#                          of this tree: of each alternative the first that can be installed)
#   --build-deps=PROFILES  the same reduced by build profiles, comma-separated: nocheck leaves out
#                          what only the tests need; pkg.tolmi.wayland-input adds libweston's
#                          headers for the Wayland test's input module
#   --depends              what the tolmi package depends on and recommends (fonts, Wayland)
#   LIST                   a file of packages the package build does not need (the developer's and
#                          CI's tools), one a line; a line may offer alternatives, "a | b"
# debian/control is the one list of what building and testing the game need; the lists name only
# the rest. Waits for another apt or dpkg that holds apt's lock (up to 15 minutes).
set -euo pipefail
usage() { awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; }
if [[ $# -eq 0 ]]; then
  usage >&2
  exit 2
fi

build_deps=false profiles= depends=false lists=()
for argument in "$@"; do
  case $argument in
  --help | -h) usage; exit 0 ;;
  --build-deps) build_deps=true ;;
  --build-deps=*) build_deps=true profiles=${argument#--build-deps=} ;;
  --depends) depends=true ;;
  -*) echo "install-deps: unknown option $argument" >&2; usage >&2; exit 2 ;;
  *)
    if [[ ! -f $argument ]]; then
      echo "install-deps: no list $argument" >&2
      exit 2
    fi
    lists+=("$argument")
    ;;
  esac
done

tree=$(cd "$(dirname "$0")/.." && pwd)

# One field of a stanza of debian/control (the source's is the first, tolmi's the one with
# "Package: tolmi"), its lines joined, with the substitution variables left out.
control_field() {
  awk -v stanza="$1" -v field="$2" '
    /^#/ { next }
    /^$/ { in_stanza = 0; next }
    /^Source:/ && stanza == "source" { in_stanza = 1 }
    /^Package:/ { in_stanza = ($2 == stanza) }
    !in_stanza { taking = 0; next }
    /^[^ \t]/ { taking = (index($0, field ":") == 1); sub(/^[^:]*:/, "") }
    taking { sub(/#.*/, ""); printf "%s ", $0 }
  ' "$tree/debian/control" | sed -E 's/\$\{[^}]*\}, *//g; s/^ +//; s/[ ,]+$//'
}

# The dependencies apt-get satisfy is given: the package's own, then every list's lines.
wanted=()
if $depends; then
  wanted+=("$(control_field tolmi Depends)" "$(control_field tolmi Recommends)")
fi
for list in "${lists[@]}"; do
  while read -r line; do
    line=${line%%#*}
    [[ -z ${line//[[:space:]]/} ]] && continue
    wanted+=("$(tr -s '[:space:]' ' ' <<<"$line" | sed 's/^ //; s/ $//')")
  done <"$list"
done

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
apt_options=(-o DPkg::Lock::Timeout=900 -o APT::Install-Recommends=false -q)
# apt-get build-dep (of this tree) and apt-get satisfy (of the rest): "simulate" as anyone,
# "install" as root.
apt_steps() {
  local run=("${sudo[@]}") mode=-y status=0
  if [[ $1 == simulate ]]; then run=() mode=-s; fi
  if $build_deps; then
    "${run[@]}" apt-get "${apt_options[@]}" $mode build-dep ${profiles:+--build-profiles="$profiles"} "$tree/" ||
      status=1
  fi
  if [[ ${#wanted[@]} -gt 0 ]]; then
    "${run[@]}" apt-get "${apt_options[@]}" $mode satisfy "${wanted[@]}" || status=1
  fi
  return $status
}
# In simulation first (no root needed): apt-get update and the installs run only when something
# is missing, or when apt's lists are too old to tell.
if simulated=$(apt_steps simulate 2>&1) && ! grep -q '^Inst ' <<<"$simulated"; then
  exit 0
fi
if [[ ${#sudo[@]} -gt 0 ]] && ! command -v sudo >/dev/null; then
  echo "install-deps: Debian packages are missing; installing them needs root: run this as root," \
    "or install sudo first" >&2
  exit 1
fi
"${sudo[@]}" apt-get "${apt_options[@]}" -qq update
echo "install-deps: installing what is missing"
apt_steps install
