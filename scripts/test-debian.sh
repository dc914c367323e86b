#!/usr/bin/env bash
# Runs the README's test command (scripts/test.sh) inside a root file system of another Debian
# release (13 or unstable), on a clean copy of this checkout. See --help.
# The whole script is one block, read before it runs: editing the file meanwhile cannot change a
# run that has started.
{
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: scripts/test-debian.sh RELEASE [--rebuild] [--run COMMAND] [--help]

Runs scripts/test.sh inside a root file system of the Debian RELEASE, on a clean copy of this
checkout's committed HEAD (uncommitted changes are not in it), and exits with its status.
RELEASE is one of
  13        Debian 13 (trixie)
  unstable  Debian unstable (sid), what becomes the next release

The root file system is made with mmdebstrap (--variant=apt) from this machine's own apt source (its
suites renamed to trixie for 13, with the updates and security suites; for unstable only the main
archive, renamed to sid, and with Acquire::Check-Valid-Until off: unstable's Release file says it is
stale after a week, and a snapshot of it soon is), with what scripts/test.sh installs (debian/control's
Build-Depends, scripts/packages-build.txt, -test.txt and -package.txt) installed by
scripts/install-deps.sh, and kept in a cache folder:
  $TOLMI_CACHE_DIR, or else $XDG_CACHE_HOME/tolmi, or else /var/cache/tolmi
as debian13-<key> or unstable-<key>. The key is made from the apt source, debian/control, the package
lists and the install script: when one of them changes, or the copy is older than 7 days
($TOLMI_ROOTFS_MAX_DAYS), a new one is made and the release's old ones are removed; otherwise the kept
one is reused. It is never written to: each run sees it through an overlay whose changes are thrown
away at the end.

The run takes place in its own mount and PID namespaces (unshare): /proc, /dev, /sys, a /tmp and a
private XDG_RUNTIME_DIR (/run/user/0, a tmpfs) are mounted there, so every mount and every process
of the run ends with it, whatever the outcome. The run's logs are copied to build/<name>/ (debian13
or unstable: test.log, format.log, <preset>-test-results.xml, and the desktop tests' screenshots and
program logs in <preset>/e2e-artefacts); the copy's build tree is removed.

Needs root (mounts and chroot; it runs itself through sudo otherwise) and about 3 GB in the
cache folder.

  --rebuild      make a new root file system even if the kept one is current
  --run COMMAND  run COMMAND (with bash, in the copy's folder) in place of scripts/test.sh; what
                 it writes to build/out/ is copied to build/<name>/out/
  --help         this text
EOF
}

arguments=("$@")
case ${1:-} in
  --help | -h) usage; exit 0 ;;
  13) leg=debian13 suite=trixie label="Debian 13" ;;
  unstable) leg=unstable suite=sid label="Debian unstable" ;;
  *) echo "test-debian: the first argument is the release, 13 or unstable (see --help)" >&2; exit 2 ;;
esac
shift
rebuild=false
command=scripts/test.sh
while [[ $# -gt 0 ]]; do
  case $1 in
    --help | -h) usage; exit 0 ;;
    --rebuild) rebuild=true ;;
    --run)
      if [[ $# -lt 2 ]]; then echo "test-debian: --run needs a command" >&2; exit 2; fi
      command=$2
      shift
      ;;
    *) echo "test-debian: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "test-debian: needs root (it mounts file systems and runs chroot): run it as root, or install sudo" >&2
    exit 1
  fi
  exec sudo --preserve-env=CI,CTEST_PARALLEL_LEVEL,CMAKE_BUILD_PARALLEL_LEVEL,TOLMI_CACHE_DIR,TOLMI_ROOTFS_MAX_DAYS,XDG_CACHE_HOME "$0" "${arguments[@]}"
fi
for tool in mmdebstrap unshare setpriv chroot git python3 flock; do
  if ! command -v "$tool" >/dev/null; then
    echo "test-debian: $tool is missing (scripts/install-deps.sh scripts/packages-test.txt installs it)" >&2
    exit 1
  fi
done

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
cache=${TOLMI_CACHE_DIR:-${XDG_CACHE_HOME:-/var/cache}/tolmi}
max_days=${TOLMI_ROOTFS_MAX_DAYS:-7}

# This machine's apt source as one-line entries, its own release's suites renamed to the
# release's (for trixie, bookworm-updates becomes trixie-updates, bookworm-security
# trixie-security); unstable has neither, only its main archive.
mapfile -t sources < <(python3 - "$suite" <<'EOF'
import glob, re, sys
suite = sys.argv[1]
release = dict(l.strip().split("=", 1) for l in open("/etc/os-release") if "=" in l)
own = release.get("VERSION_CODENAME", "").strip('"')
entries = []
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in re.split(r"\n\s*\n", open(path).read()):
        fields, key = {}, None
        for line in stanza.splitlines():
            if line.startswith("#") or not line.strip():
                continue
            if line[0].isspace() and key:
                fields[key] += " " + line.strip()
                continue
            key, _, value = line.partition(":")
            fields[key.strip().lower()] = value.strip()
        if "deb" not in fields.get("types", "").split() or fields.get("enabled", "yes") == "no":
            continue
        for uri in fields.get("uris", "").split():
            for s in fields.get("suites", "").split():
                entries.append((uri, s, fields.get("components", "main")))
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(path).read().splitlines()
    except OSError:
        continue
    for line in lines:
        words = re.sub(r"\[[^]]*\]", "", line.split("#")[0]).split()
        if len(words) >= 3 and words[0] == "deb":
            entries.append((words[1], words[2], " ".join(words[3:]) or "main"))
seen = set()
for uri, s, components in entries:
    if own and s.startswith(own):
        s = suite + s[len(own):]
    if (s == suite or suite != "sid" and s.startswith(suite + "-")) and (uri, s) not in seen:
        seen.add((uri, s))
        print("deb %s %s %s" % (uri, s, components))
EOF
)
if [[ ${#sources[@]} -eq 0 ]]; then
  echo "test-debian: found no Debian apt source on this machine to make the root file system from" >&2
  exit 1
fi

# What scripts/test.sh installs: the Build-Depends with the Wayland test's, and the lists.
lists=(scripts/packages-build.txt scripts/packages-test.txt scripts/packages-package.txt)
deps_profiles=pkg.tolmi.wayland-input
apt_options=()
if [[ $suite == sid ]]; then apt_options=(--aptopt='Acquire::Check-Valid-Until "false"'); fi
key=$({
  printf '%s\n' "recipe 2" "$suite" "$(dpkg --print-architecture)" "${sources[@]}" "${apt_options[@]}" "$deps_profiles"
  cat scripts/install-deps.sh debian/control "${lists[@]}"
} | sha256sum | cut -c1-16)
root=$cache/$leg-$key

mkdir -p "$cache"
# One lock for each release: the legs of two releases may run at once.
exec 9>"$cache/.$leg.lock"
flock 9
started=$SECONDS
if $rebuild || [[ ! -f $root/.tolmi-ready ]] || [[ -n $(find "$root/.tolmi-ready" -mtime "+$((max_days - 1))" 2>/dev/null) ]]; then
  echo "== $leg: making the root file system $root from: ${sources[*]}"
  fresh=$cache/.making-$leg-$key
  rm -rf "$cache/.making-$leg"-*
  mkdir -p build
  made_log=build/$leg-rootfs.log
  # In namespaces of its own, as the run below: whatever mmdebstrap mounts for its hooks ends
  # with it, even if it is killed.
  if ! setpriv --pdeathsig KILL unshare --mount --pid --fork --kill-child --propagation private mmdebstrap --quiet --variant=apt --include=git,ca-certificates "${apt_options[@]}" \
    --customize-hook='mkdir -p "$1/tmp/tolmi-deps/scripts" "$1/tmp/tolmi-deps/debian"' \
    --customize-hook="copy-in scripts/install-deps.sh ${lists[*]} /tmp/tolmi-deps/scripts" \
    --customize-hook="copy-in debian/control /tmp/tolmi-deps/debian" \
    --customize-hook="chroot \"\$1\" /tmp/tolmi-deps/scripts/install-deps.sh --build-deps=$deps_profiles ${lists[*]/#//tmp/tolmi-deps/}" \
    --customize-hook='rm -rf "$1/tmp/tolmi-deps"' \
    "$suite" "$fresh" "${sources[@]}" >"$made_log" 2>&1; then
    echo "== $leg: mmdebstrap failed; the end of $made_log:" >&2
    tail -n 30 "$made_log" >&2
    rm -rf "$fresh"
    exit 1
  fi
  date -u +%FT%TZ >"$fresh/.tolmi-ready"
  for old in "$cache/$leg"-*; do
    [[ -e $old ]] && rm -rf "$old"
  done
  mv "$fresh" "$root"
  echo "== $leg: root file system made in $((SECONDS - started)) s"
else
  echo "== $leg: reusing the root file system $root (made $(cat "$root/.tolmi-ready"))"
fi
# Held shared until the run ends: no other run removes this root file system meanwhile.
flock -s 9

# The run's own tree: the overlay's upper and work folders and the clean copy of the checkout.
run=$repo/build/$leg
mkdir -p "$repo/build"
exec 8>"$repo/build/$leg.lock"
if ! flock -n 8; then
  echo "== $leg: another run from this checkout is going on; waiting for it"
  flock 8
fi
rm -rf "$run"
mkdir -p "$run/upper" "$run/work" "$run/merged"
cleanup() {
  if [[ -n ${inside:-} ]]; then
    # unshare ignores SIGTERM while it waits for its child; killed, it takes the child with it.
    kill -KILL "$inside" 2>/dev/null || true
    wait "$inside" 2>/dev/null || true
  fi
  rm -rf "$run/upper" "$run/work" "$run/merged"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
git clone --quiet --no-hardlinks "$repo" "$run/upper/tolmi"

passed_env=()
for name in CI CTEST_PARALLEL_LEVEL CMAKE_BUILD_PARALLEL_LEVEL; do
  if [[ -n ${!name:-} ]]; then passed_env+=("$name=${!name}"); fi
done

echo "== $leg: $command inside $label"
run_started=$SECONDS
status=0
# The namespaces end with their first process: the kernel kills what is left of the run and
# drops its mounts, on success, failure or interruption alike. unshare dies with this script,
# even if it is killed (setpriv --pdeathsig), and its child with it (--kill-child).
setpriv --pdeathsig KILL unshare --mount --pid --fork --kill-child --propagation private \
  bash -euc '
    root=$1 run=$2 command=$3; shift 3
    m=$run/merged
    mount -t overlay overlay -o "lowerdir=$root,upperdir=$run/upper,workdir=$run/work" "$m"
    mount -t proc proc "$m/proc"
    mount --rbind /dev "$m/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$m/dev/shm"
    mount --rbind /sys "$m/sys"
    mount -t tmpfs -o mode=1777 tmpfs "$m/tmp"
    mkdir -p "$m/run/user/0"
    mount -t tmpfs -o mode=0700 tmpfs "$m/run/user/0"
    cp /etc/resolv.conf "$m/etc/resolv.conf" 2>/dev/null || true
    chroot "$m" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      HOME=/root LANG=C.UTF-8 TERM=dumb XDG_RUNTIME_DIR=/run/user/0 "$@" \
      bash -c "cd /tolmi && $command"
  ' inside "$root" "$run" "$command" "${passed_env[@]}" &
inside=$!
wait "$inside" || status=$?
inside=
built=$run/upper/tolmi/build
if [[ -d $built/out ]]; then cp -r "$built/out" "$run/out"; fi
for file in test.log format.log; do
  if [[ -f $built/$file ]]; then cp "$built/$file" "$run/"; fi
done
for preset_dir in "$built"/*/; do
  preset=$(basename "$preset_dir")
  if [[ -f $preset_dir/test-results.xml ]]; then cp "$preset_dir/test-results.xml" "$run/$preset-test-results.xml"; fi
  if [[ -d $preset_dir/tests/e2e/artefacts ]]; then
    mkdir -p "$run/$preset"
    cp -r "$preset_dir/tests/e2e/artefacts" "$run/$preset/e2e-artefacts"
  fi
done
echo "== $leg: $command ended with status $status after $((SECONDS - run_started)) s (logs in build/$leg/)"
exit "$status"
}
