#!/usr/bin/env bash
# Builds the game's Debian packages from debian/ as a distribution builds them (dpkg-buildpackage,
# debhelper), from a copy of the source tree inside the build folder, and checks them: their control
# data and file lists, whether dpkg would install them on this machine, and lintian's findings
# (errors and warnings fail the run).
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: scripts/package.sh [--no-tests] [--twice] [--autopkgtest] [BUILD_DIR]

Builds tolmi and tolmi-dbgsym with dpkg-buildpackage from a copy of this tree in BUILD_DIR
(default: build/package); the packages land in BUILD_DIR. Then prints their control data and
files, tries them with dpkg --dry-run and runs lintian --pedantic on them and on the source
package: any lintian error or warning fails the run.

  --no-tests  build with DEB_BUILD_OPTIONS=nocheck (the tests are neither built nor run)
  --twice     build a second time, at the same time, from a copy in another folder, in the
              Russian locale (ru_RU.UTF-8), another time zone (UTC+14) and umask (0002), and
              as another user (nobody, when this runs as root), and fail unless every .deb is
              bit-identical to the first build's
  --autopkgtest
              then run debian/tests on the packages with autopkgtest, in a fresh root of this
              machine's release (scripts/test-debian-builders.sh --autopkgtest-of; the tests
              come from the committed HEAD)
  --help      show this text

TOLMI_JOBS sets the parallel jobs of each build (default: the cores, at most 8).

Installs missing Debian packages first (scripts/install-deps.sh): the Build-Depends (without
the tests' with --no-tests) and scripts/packages-package.txt.
EOF
}

tests=true
twice=false
autopkgtest=false
build=
for argument in "$@"; do
  case $argument in
  --help | -h) usage; exit 0 ;;
  --no-tests) tests=false ;;
  --twice) twice=true ;;
  --autopkgtest) autopkgtest=true ;;
  -*) echo "package.sh: unknown option $argument" >&2; usage >&2; exit 2 ;;
  *) build=$argument ;;
  esac
done
cd "$(dirname "$0")/.."
source_dir=$PWD
build=${build:-build/package}
mkdir -p "$build"
build=$(cd "$build" && pwd)

cores=$(nproc)
jobs=${TOLMI_JOBS:-$((cores < 8 ? cores : 8))}
if [[ ! $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "package.sh: TOLMI_JOBS must be a number of jobs (1 or more), not '$jobs'" >&2
  exit 2
fi
options="parallel=$jobs"
# With the tests, libweston's headers too: the Wayland test needs them (debian/control).
profiles=pkg.tolmi.wayland-input
if ! $tests; then
  options="$options nocheck"
  profiles=nocheck
fi
scripts/install-deps.sh --build-deps="$profiles" scripts/packages-package.txt
version=$(dpkg-parsechangelog -l debian/changelog -S Version)

# The files of the tree as they stand (a change not yet committed is built too), without the
# build folders or .git: from git when this is a clone, otherwise the whole folder but those.
copy_source() {
  local destination=$1
  rm -rf "$destination"
  mkdir -p "$destination"
  if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
      (cd "$source_dir" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
      tar -C "$source_dir" --null -T - -cf - | tar -C "$destination" -xf -
  else
    tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$destination" -xf -
  fi
}

# One package build in FOLDER/NAME, a copy of the tree; the packages land in FOLDER. Only what
# debian/changelog and the tree give is used: the time stamps come from the changelog
# (dpkg-buildpackage sets SOURCE_DATE_EPOCH from it), the build paths are mapped away by
# dpkg-buildflags.
# Any further words are the command that the build runs under (env, setpriv).
package_build() {
  local folder=$1 name=$2
  shift 2
  rm -f "$folder"/tolmi_* "$folder"/tolmi-dbgsym_*
  echo "== dpkg-buildpackage in $folder/$name (DEB_BUILD_OPTIONS=$options${*:+; under: $*})"
  (cd "$folder/$name" &&
    "$@" env DEB_BUILD_OPTIONS="$options" DEB_BUILD_PROFILES="$profiles" dpkg-buildpackage -us -uc)
}

# The second build's surroundings, as reproducible-builds varies them: the Russian locale (made
# in the build folder from the locales package's sources when the system has not got it, so that
# nothing outside the folder changes), a time zone fourteen hours ahead, umask 0002, and, when
# this runs as root, the user nobody, who owns the second copy.
second_surroundings() {
  local locale_dir=$build/locale
  surroundings=(env LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 LANGUAGE=ru TZ=GMT-14)
  if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8'; then
    rm -rf "$locale_dir" && mkdir -p "$locale_dir"
    if ! localedef -i ru_RU -f UTF-8 "$locale_dir/ru_RU.UTF-8" 2>"$build/localedef.log"; then
      echo "package.sh: cannot make the ru_RU.UTF-8 locale (package locales); see $build/localedef.log" >&2
      exit 1
    fi
    surroundings+=(LOCPATH="$locale_dir")
  fi
  if [[ $(id -u) -eq 0 ]]; then
    chown -R nobody:nogroup "$again"
    mkdir -p "$build/again/home"
    chown nobody:nogroup "$build/again/home"
    surroundings=(setpriv --reuid=nobody --regid=nogroup --clear-groups --
      "${surroundings[@]}" HOME="$build/again/home" USER=nobody LOGNAME=nobody)
  else
    echo "== (not root: the second build runs as the same user)"
  fi
  surroundings=(bash -c 'umask 0002 && exec "$@"' umask-0002 "${surroundings[@]}")
}

# Both copies first, so that a file edited while the first build runs cannot make them differ.
# The second lies in another folder at another depth, under another name: a path baked into a
# file shows.
again=$build/again/elsewhere
copy_source "$build/tolmi"
if $twice; then
  copy_source "$again/tolmi-$version"
  # The second build runs beside the first (its output in a log, shown when it ends): each spends
  # much of its time in steps of one process. Its own process group, which an early exit ends.
  second_log=$build/second-build.log
  second_surroundings
  set -m
  package_build "$again" "tolmi-$version" "${surroundings[@]}" >"$second_log" 2>&1 &
  second=$!
  set +m
  trap 'kill -- -"$second" 2>/dev/null || true' EXIT
fi
package_build "$build" tolmi
changes=$build/tolmi_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).changes
mapfile -t debs < <(find "$build" -maxdepth 1 -name '*.deb' | sort)
if [[ ! -f $changes || ${#debs[@]} -eq 0 ]]; then
  echo "package.sh: dpkg-buildpackage made no packages in $build" >&2
  exit 1
fi

for deb in "${debs[@]}"; do
  echo "== $deb: control data"
  dpkg-deb --info "$deb"
  echo "== $deb: files"
  dpkg-deb --contents "$deb"
done
game=$(find "$build" -maxdepth 1 -name "tolmi_${version}_*.deb" | head -n 1)
# The X11 plugin ships in libqt6gui6, which the libraries bring in; Wayland's is recommended.
depends=$(dpkg-deb -f "$game" Depends)
recommends=$(dpkg-deb -f "$game" Recommends)
if [[ $depends != *libqt6gui6* || $recommends != *qt6-wayland* ]]; then
  echo "package.sh: the package must depend on libqt6gui6 (xcb) and recommend qt6-wayland;" \
    "Depends: $depends; Recommends: $recommends" >&2
  exit 1
fi
echo "== would dpkg install them here? (checks dependencies against this machine only)"
dpkg --dry-run --install "${debs[@]}" || echo "(dpkg --dry-run found a problem on this machine; see above)"
echo "== lintian"
lintian --info --display-info --pedantic --fail-on none "$changes" | tee "$build/lintian.log"
# The installed tree through AppStream's own validator, which lintian also runs: on AppStream 1.0
# lintian's finding is overridden for the missing homepage alone (debian/rules), and this shows that
# the validator, told the same, finds nothing else.
tree=$build/unpacked/game
rm -rf "$tree" && mkdir -p "$tree" && dpkg-deb -x "$game" "$tree"
data/tests/validate_metainfo.sh appstreamcli validate-tree "$tree"
if grep -qE '^[EW]: ' "$build/lintian.log"; then
  echo "package.sh: lintian found errors or warnings (above)" >&2
  exit 1
fi
echo "package.sh: ${debs[*]##*/} built; lintian reports no errors or warnings"

if $twice; then
  second_status=0
  wait "$second" || second_status=$?
  trap - EXIT
  cat "$second_log"
  if [[ $second_status -ne 0 ]]; then
    echo "package.sh: the second build, in $again, failed (status $second_status; its output above)" >&2
    exit 1
  fi
  differing=()
  for deb in "${debs[@]}"; do
    other=$again/${deb##*/}
    if [[ ! -f $other ]]; then
      differing+=("${deb##*/} (not made by the second build)")
    elif ! cmp -s "$deb" "$other"; then
      differing+=("${deb##*/}")
      echo "== ${deb##*/} differs: the file lists (attributes, times), then the files' contents"
      diff <(dpkg-deb --ctrl-tarfile "$deb" | tar -tvf -; dpkg-deb --fsys-tarfile "$deb" | tar -tvf -) \
        <(dpkg-deb --ctrl-tarfile "$other" | tar -tvf -; dpkg-deb --fsys-tarfile "$other" | tar -tvf -) || true
      rm -rf "$build/unpacked" && mkdir -p "$build/unpacked/first" "$build/unpacked/second"
      dpkg-deb -R "$deb" "$build/unpacked/first" && dpkg-deb -R "$other" "$build/unpacked/second"
      diff -rq "$build/unpacked/first" "$build/unpacked/second" || true
    fi
  done
  if [[ ${#differing[@]} -ne 0 ]]; then
    echo "package.sh: two builds from two folders gave different packages: ${differing[*]}" >&2
    exit 1
  fi
  echo "package.sh: the second build, in $again, gave bit-identical packages: ${debs[*]##*/}"
fi
if $autopkgtest; then
  scripts/test-debian-builders.sh --release "$(. /etc/os-release && echo "$VERSION_CODENAME")" \
    --autopkgtest-of "$build"
fi
