#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal build, then the
# sanitizer build (AddressSanitizer and UndefinedBehaviorSanitizer) over the same suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh scripts/packages-build.txt scripts/packages-test.txt

# Qt wants a private runtime folder; without one every test run warns.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/tolmi-runtime.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"

# As many tests at once as there are cores, up to 8: the X session tests wait on real windows
# and should not fight for a small machine.
cores=$(nproc)
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$((cores < 8 ? cores : 8))}"

cmake --workflow --preset dev
cmake --workflow --preset asan
