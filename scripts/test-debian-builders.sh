#!/usr/bin/env bash
# Builds the Debian packages as Debian's autobuilders do, in a fresh root of a release. See --help.
# The whole script is one block, read before it runs: editing the file meanwhile cannot change a
# run that has started.
{
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: scripts/test-debian-builders.sh [--release CODENAME] [--arch ARCH] [--locale LOCALE]
                                      [--first-alternatives-only] [--help]

Tries this checkout's committed HEAD the way Debian's autobuilders build it, in a fresh root
file system of a release (bookworm, Debian 12, by default; trixie is Debian 13) and architecture
(this machine's by default; i386 runs natively on amd64), made by mmdebstrap --variant=buildd
from this machine's apt source (its suites renamed to the release's):

 1. first alternatives: the Build-Depends reduced as an autobuilder reduces them (no build
    profile; of each alternative only the first) must be satisfiable there (apt-get satisfy -s),
    and are installed;
 2. the package build: dpkg-buildpackage -us -uc as a user who is not root, with no network, no
    display and no session bus, in LOCALE (default C.UTF-8; ru_RU.UTF-8 is made in the root when
    asked for), with its tests;
 3. the packages install with apt, the game's odds tool answers, and they purge cleanly;
 4. autopkgtest, Debian's own runner, runs debian/tests on the packages in another fresh root
    (the apt variant, autopkgtest-virt-chroot inside a mount namespace of this script's): the
    installed game and odds tool in a private X session, the odds' cross-check, and the
    installed desktop entry and metainfo.

The root is made again for every run (about 500 packages from the apt cache) in
$TOLMI_CACHE_DIR, else $XDG_CACHE_HOME/tolmi, else /var/cache/tolmi, and removed at the end; the
run's log and packages are kept in build/debian-builders/<release>-<arch>[-<locale>]/
(-autopkgtest/ for --autopkgtest-of). Needs root (it runs itself through sudo otherwise).

  --first-alternatives-only  step 1 alone, in a root of the apt variant (seconds, not minutes)
  --no-autopkgtest           steps 1 to 3
  --autopkgtest-of DIR       step 4 alone, on the packages (tolmi_*.deb) in DIR
  --help                     this text
EOF
}

arguments=("$@")
release=bookworm
arch=
locale=C.UTF-8
only_first=false
autopkgtest=true
built=
while [[ $# -gt 0 ]]; do
  case $1 in
  --help | -h) usage; exit 0 ;;
  --release | --arch | --locale)
    if [[ $# -lt 2 ]]; then echo "test-debian-builders: $1 needs a value" >&2; exit 2; fi
    declare "${1#--}=$2"
    shift
    ;;
  --first-alternatives-only) only_first=true ;;
  --no-autopkgtest) autopkgtest=false ;;
  --autopkgtest-of)
    if [[ $# -lt 2 || ! -d $2 ]]; then echo "test-debian-builders: --autopkgtest-of needs a folder" >&2; exit 2; fi
    built=$(cd "$2" && pwd)
    shift
    ;;
  *) echo "test-debian-builders: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
arch=${arch:-$(dpkg --print-architecture)}
case $release in
bookworm | trixie | forky | sid) ;;
*) echo "test-debian-builders: unknown release $release (bookworm, trixie, forky or sid)" >&2; exit 2 ;;
esac
if [[ ! $arch =~ ^[a-z0-9]+$ ]]; then
  echo "test-debian-builders: bad architecture $arch" >&2
  exit 2
fi
if [[ ! $locale =~ ^[A-Za-z_]+\.UTF-8$ ]]; then
  echo "test-debian-builders: the locale must be a UTF-8 one, as ru_RU.UTF-8 (got $locale)" >&2
  exit 2
fi

if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "test-debian-builders: needs root (mmdebstrap, mounts, chroot): run it as root, or install sudo" >&2
    exit 1
  fi
  exec sudo --preserve-env=CI,TOLMI_CACHE_DIR,XDG_CACHE_HOME "$0" "${arguments[@]}"
fi
for tool in mmdebstrap unshare setpriv chroot git autopkgtest; do
  if ! command -v "$tool" >/dev/null; then
    echo "test-debian-builders: $tool is missing (scripts/packages-test.txt: scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
cache=${TOLMI_CACHE_DIR:-${XDG_CACHE_HOME:-/var/cache}/tolmi}
name=$release-$arch
out=$repo/build/debian-builders/$name
if [[ $locale != C.UTF-8 ]]; then out=$out-${locale%%.*}; fi
if [[ -n $built ]]; then out=$out-autopkgtest; fi
rm -rf "$out"
mkdir -p "$out" "$cache"
log=$out/run.log
: >"$log"

# This machine's Debian apt source, its own release's suites renamed (bookworm-updates becomes
# trixie-updates); an unstable root takes the main suite alone.
own=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mapfile -t sources < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' |
  sort -u | while read -r uri suite; do
    [[ -n $own && $suite == "$own"* ]] || continue
    suite=$release${suite#"$own"}
    if [[ $release == sid && $suite != sid ]]; then continue; fi
    echo "deb $uri $suite main"
  done)
if [[ ${#sources[@]} -eq 0 ]]; then
  echo "test-debian-builders: found no Debian apt source on this machine to make the root from" >&2
  exit 1
fi

root=$cache/builders-$name-$$
testbed=$cache/testbed-$name-$$
step() {
  echo "== $name: $1 ($((SECONDS - started)) s)" | tee -a "$log"
}
cleanup() {
  if [[ -n ${inside:-} ]]; then
    kill -KILL "$inside" 2>/dev/null || true
    wait "$inside" 2>/dev/null || true
  fi
  rm -rf "$root" "$testbed" "$testbed-source"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
started=$SECONDS

# The Build-Depends as an autobuilder reads them: restrictions reduced for no build profile and
# this architecture, then of each alternative the first (Dpkg::Deps, which sbuild uses too).
first_alternatives='
use Dpkg::Control::Info; use Dpkg::Deps;
my $field = Dpkg::Control::Info->new("debian/control")->get_source->{"Build-Depends"};
my $deps = deps_parse($field, build_dep => 1, reduce_restrictions => 1, build_profiles => []);
print join(", ", map { $_->isa("Dpkg::Deps::OR") ? ($_->get_deps)[0]->output : $_->output } $deps->get_deps), "\n";
'

# A command in namespaces of its own (mount, PID; --no-network: a network of its own, with only
# the loopback), with /proc, /dev, /sys and a fresh /tmp mounted in the root file system ROOT;
# the command runs in ROOT (chroot), or with --host on this machine (autopkgtest, which enters
# ROOT itself). Nothing of it outlives the call.
mounted() {
  local root_dir=$1 namespaces=(--mount --pid --fork --kill-child --propagation private) where=chroot
  shift
  while [[ $1 == --no-network || $1 == --host ]]; do
    if [[ $1 == --no-network ]]; then namespaces+=(--net); else where=host; fi
    shift
  done
  setpriv --pdeathsig KILL unshare "${namespaces[@]}" bash -euc '
    m=$1 where=$2; shift 2
    ip link set lo up 2>/dev/null || true
    mount -t proc proc "$m/proc"
    mount --rbind /dev "$m/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$m/dev/shm"
    mount --rbind /sys "$m/sys"
    mount -t tmpfs -o mode=1777 tmpfs "$m/tmp"
    [[ -e $m/etc/resolv.conf ]] || cp /etc/resolv.conf "$m/etc/resolv.conf" 2>/dev/null || true
    if [[ $where == host ]]; then exec "$@"; fi
    exec chroot "$m" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb LANG=C.UTF-8 "$@"
  ' mounted "$root_dir" "$where" "$@" &
  inside=$!
  local status=0
  wait "$inside" || status=$?
  inside=
  return $status
}
in_root() { mounted "$root" "$@"; }

# Step 4 on the packages in the folder $1: a fresh root of the apt variant as the testbed, the
# committed tree as the source of debian/tests, and autopkgtest-virt-chroot in a mount namespace
# that gives the testbed /proc, /dev, /sys and /tmp.
run_autopkgtest() {
  local debs=("$1"/tolmi_*.deb)
  if [[ ! -f ${debs[0]} ]]; then
    echo "test-debian-builders: no tolmi_*.deb in $1" >&2
    return 1
  fi
  step "autopkgtest: making its testbed, an apt root of $release for $arch"
  setpriv --pdeathsig KILL unshare --mount --pid --fork --kill-child --propagation private \
    mmdebstrap --quiet --variant=apt --arch="$arch" --skip=cleanup/apt/lists "$release" "$testbed" \
    "${sources[@]}" >>"$log" 2>&1
  mkdir -p "$testbed-source"
  git archive --format=tar HEAD | tar -C "$testbed-source" -xf -
  step "autopkgtest ${debs[*]##*/} -- chroot (output in $out/autopkgtest)"
  local status=0
  mounted "$testbed" --host autopkgtest --output-dir "$out/autopkgtest" "${debs[@]}" "$testbed-source" \
    -- chroot "$testbed" >>"$log" 2>&1 || status=$?
  sed 's/^/   /' "$out/autopkgtest/summary" 2>/dev/null | tee -a "$log" || true
  # 0: every test passed; 2: some were skipped (none of these may be); anything else failed.
  if [[ $status -ne 0 ]]; then
    echo "test-debian-builders: $release ($arch): autopkgtest failed (status $status); see $log" >&2
    return 1
  fi
  step "autopkgtest: passed"
}

if [[ -n $built ]]; then
  run_autopkgtest "$built"
  exit 0
fi

variant=buildd
if $only_first; then variant=apt; fi
step "making a $variant root of $release for $arch from: ${sources[*]}"
git archive --format=tar --prefix=tolmi/ HEAD >"$out/source.tar"
setpriv --pdeathsig KILL unshare --mount --pid --fork --kill-child --propagation private \
  mmdebstrap --quiet --variant=$variant --arch="$arch" --include=libdpkg-perl --skip=cleanup/apt/lists \
  --customize-hook='mkdir -p "$1/build"' \
  --customize-hook="tar-in $out/source.tar /build" \
  "$release" "$root" "${sources[@]}" >>"$log" 2>&1 || {
  echo "test-debian-builders: mmdebstrap failed; the end of $log:" >&2
  tail -n 20 "$log" >&2
  exit 1
}
rm -f "$out/source.tar"

wanted=$(in_root bash -c "cd /build/tolmi && perl -e '$first_alternatives'")
step "the first alternatives: $wanted"
echo "$wanted" >"$out/first-alternatives.txt"
if ! in_root apt-get -s -q satisfy "$wanted" >>"$log" 2>&1; then
  echo "test-debian-builders: $release ($arch): the first alternatives of the Build-Depends cannot be installed:" >&2
  grep -E '^ |^E:' "$log" | tail -n 20 >&2
  exit 1
fi
step "first alternatives: satisfiable"
if $only_first; then exit 0; fi

step "installing them"
in_root apt-get -q -y --no-install-recommends -o DPkg::Lock::Timeout=900 satisfy "$wanted" >>"$log" 2>&1
if [[ $locale != C.UTF-8 ]]; then
  step "making the locale $locale"
  in_root bash -c "apt-get -q -y --no-install-recommends install locales && localedef -i ${locale%%.*} -f UTF-8 $locale" >>"$log" 2>&1
fi
in_root bash -c 'useradd --create-home --user-group builder && chown -R builder:builder /build' >>"$log" 2>&1

step "dpkg-buildpackage -us -uc as builder, no network, LANG=$locale"
jobs=$(nproc)
jobs=$((jobs < 8 ? jobs : 8))
build_status=0
in_root --no-network setpriv --reuid=builder --regid=builder --init-groups \
  env HOME=/home/builder USER=builder LOGNAME=builder LANG="$locale" LC_ALL= \
  DEB_BUILD_OPTIONS="parallel=$jobs" \
  bash -c 'cd /build/tolmi && dpkg-buildpackage -us -uc' >>"$log" 2>&1 || build_status=$?
cp "$root"/build/*.deb "$root"/build/*.buildinfo "$out/" 2>/dev/null || true
if [[ $build_status -ne 0 ]]; then
  echo "test-debian-builders: $release ($arch): the package build failed (status $build_status); the end of $log:" >&2
  grep -E '^[0-9]+% tests passed|tests failed out of|\(Failed\)|^dpkg-buildpackage: error' "$log" | tail -n 20 >&2
  exit 1
fi
step "built: $(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)"

step "installing, running and purging the packages"
in_root bash -euc '
  apt-get -q -y --no-install-recommends install /build/tolmi_*.deb
  /usr/games/tolmi-odds --help >/dev/null
  apt-get -q -y purge tolmi
  if dpkg-query -W -f="\${Status}" tolmi 2>/dev/null | grep -q installed; then exit 1; fi
  test ! -e /usr/games/tolmi && test ! -e /usr/share/doc/tolmi
' >>"$log" 2>&1
if $autopkgtest; then
  run_autopkgtest "$out"
  step "passed: the first alternatives, the build with its tests, installing and purging, autopkgtest"
else
  step "passed: the first alternatives, the build with its tests, installing and purging"
fi
exit 0
}
