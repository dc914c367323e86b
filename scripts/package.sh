#!/usr/bin/env bash
# Builds the game's Debian package and checks it: its control data and file list, whether dpkg
# would install it on this machine, and lintian's findings (errors and warnings fail the run).
# Usage: scripts/package.sh [BUILD_DIR]      (default: build/package; the .deb lands in it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}

scripts/install-deps.sh scripts/packages-build.txt scripts/packages-test.txt

# Debian's layout for a game, and the compiler and linker flags Debian builds its packages with
# (all hardening: fortified functions, stack protector, read-only relocations bound at start).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTOLMI_BENCHMARKS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build" -j 8
(cd "$build" && cpack -G DEB)

deb=$(find "$build" -maxdepth 1 -name 'tolmi_*.deb' -newer "$build/CPackConfig.cmake" | head -n 1)
if [[ -z $deb ]]; then
  echo "package.sh: cpack made no .deb in $build" >&2
  exit 1
fi

echo "== $deb: control data"
dpkg-deb --info "$deb"
echo "== $deb: files"
dpkg-deb --contents "$deb"
# The X11 plugin ships in libqt6gui6, which the libraries bring in; Wayland's is recommended.
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
if [[ $depends != *libqt6gui6* || $recommends != *qt6-wayland* ]]; then
  echo "package.sh: the package must depend on libqt6gui6 (xcb) and recommend qt6-wayland;" \
    "Depends: $depends; Recommends: $recommends" >&2
  exit 1
fi
echo "== would dpkg install it here? (checks dependencies against this machine only)"
dpkg --dry-run --install "$deb" || echo "(dpkg --dry-run found a problem on this machine; see above)"
echo "== lintian"
lintian --info --display-info --pedantic --fail-on error,warning "$deb"
echo "package.sh: $deb built; lintian reports no errors or warnings"
