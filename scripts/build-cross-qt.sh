#!/usr/bin/env bash
# Builds a static Qt for 64-bit Windows from Debian's own qt6-base source, once, and keeps it in a cache
# folder; prints the Qt prefix (the folder to give CMake) as its last line on stdout.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: scripts/build-cross-qt.sh [--print-prefix] [--help]

Builds Qt (Core, Gui, Widgets, Test and the windows platform plugin) as static libraries for
x86_64-w64-mingw32 with Debian's MinGW-w64, and prints the installed prefix. The source is the one of
the installed qt6-base-dev-tools (whose host tools the cross build uses), fetched with apt-get source
from the deb-src form of the machine's own apt sources, through a private sources list and state folder
(the machine's apt configuration stays as it was).

The result is kept in
  ${TOLMI_CACHE_DIR:-${XDG_CACHE_HOME:-~/.cache}/tolmi}/cross-qt/qt6-base-VERSION-KEY/
where KEY is a hash of the Qt source version, the configure line and the toolchain (the toolchain file
and the MinGW-w64 packages' versions): a change to any of them builds a new one; the same inputs reuse it.
Delete the folder to free its ~100 MB. Building takes about 2,300 CPU-seconds; TOLMI_JOBS (default: the
number of cores, at most 8) sets the parallel jobs.

  --print-prefix  print the prefix that a build would use and stop (exit status 1 if it is not built)
EOF
}

print_only=0
for arg in "$@"; do
  case "$arg" in
  --help | -h)
    usage
    exit 0
    ;;
  --print-prefix) print_only=1 ;;
  *)
    echo "build-cross-qt.sh: unknown argument: $arg (see --help)" >&2
    exit 2
    ;;
  esac
done

root="$(cd "$(dirname "$0")/.." && pwd)"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
cache="${TOLMI_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tolmi}/cross-qt"

for tool in x86_64-w64-mingw32-g++-posix dpkg-source cmake ninja; do
  if ! command -v "$tool" >/dev/null; then
    echo "build-cross-qt.sh: $tool is missing: scripts/install-deps.sh scripts/packages-windows.txt" >&2
    exit 1
  fi
done

# The source must be the version of the host tools (moc, rcc, uic from qt6-base-dev-tools): Qt refuses
# host tools of another version.
qt_version="$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools)"

# No OpenGL, D-Bus or ICU (the game needs none of them); no wintab in Debian's source, so no tablet
# events; without Direct2D the DirectWrite 3 font database is left out too, else the link misses it.
# Network, SQL, XML, printing and Concurrent are modules that the game does not use.
configure_args=(
  -release -static -static-runtime
  -xplatform win32-g++ -qt-host-path /usr
  -no-opengl -no-dbus -no-icu -no-feature-tabletevent -no-feature-direct2d
  -no-feature-network -no-feature-sql -no-feature-xml -no-feature-printsupport -no-feature-concurrent
  -nomake examples -nomake tests
)
# Debian keeps the host Qt's CMake files under the multiarch folder.
cmake_args=(-DFEATURE_directwrite3=OFF "-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake")

key_text="$(
  echo "qt6-base $qt_version"
  echo "configure ${configure_args[*]} -- ${cmake_args[*]}"
  dpkg-query -W g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  cat "$toolchain"
)"
key="$(printf '%s\n' "$key_text" | sha256sum | cut -c1-16)"
entry="$cache/qt6-base-${qt_version//[:+~]/_}-$key"
prefix="$entry/qt"

if [[ -f "$entry/complete" ]]; then
  echo "Cross Qt: reusing $prefix" >&2
  echo "$prefix"
  exit 0
fi
if [[ "$print_only" -eq 1 ]]; then
  echo "$prefix"
  exit 1
fi

mkdir -p "$cache"
# One build at a time per entry: a second caller waits and then reuses the first one's result.
exec 9>"$cache/.lock"
flock 9
if [[ -f "$entry/complete" ]]; then
  echo "Cross Qt: reusing $prefix" >&2
  echo "$prefix"
  exit 0
fi
rm -rf "$entry"
work="$(mktemp -d "$cache/work.XXXXXX")"
trap 'rm -rf "$work"' EXIT

echo "Cross Qt: building qt6-base $qt_version into $prefix" >&2
start=$SECONDS

# deb-src lines for the machine's own Debian sources, in a private apt folder.
apt="$work/apt"
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
: >"$apt/sources.list"
shopt -s nullglob
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [[ -f "$file" ]] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >>"$apt/sources.list"
done
n=0
for file in /etc/apt/sources.list.d/*.sources; do
  sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt/sources.list.d/$((n++)).sources"
done
shopt -u nullglob
apt_opts=(
  -o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
  -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
  -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)"
)
apt-get "${apt_opts[@]}" -qq update >&2
(cd "$work" && apt-get "${apt_opts[@]}" -qq source --download-only "qt6-base=$qt_version" >&2)
dsc=("$work"/qt6-base_*.dsc)
dpkg-source --no-check -x "${dsc[0]}" "$work/src" >&2
echo "Cross Qt: source fetched and unpacked in $((SECONDS - start)) s" >&2

mkdir -p "$entry"
cp "$toolchain" "$entry/toolchain.cmake"
printf '%s\n' "$key_text" >"$entry/key.txt"
jobs="${TOLMI_JOBS:-$(nproc)}"
((jobs > 8)) && jobs=8
mkdir -p "$work/build"
(
  cd "$work/build"
  "$work/src/configure" -prefix "$prefix" "${configure_args[@]}" -- \
    "-DCMAKE_TOOLCHAIN_FILE=$entry/toolchain.cmake" "${cmake_args[@]}" >configure.log 2>&1 ||
    {
      tail -40 configure.log >&2
      exit 1
    }
  cmake --build . --parallel "$jobs" >build.log 2>&1 || {
    grep -m20 -B2 -A8 'error' build.log >&2 || tail -40 build.log >&2
    exit 1
  }
  cmake --install . >install.log 2>&1 || {
    tail -40 install.log >&2
    exit 1
  }
)
touch "$entry/complete"
echo "Cross Qt: built in $((SECONDS - start)) s ($(du -sh "$prefix" | cut -f1) installed)" >&2
echo "$prefix"
