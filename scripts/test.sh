#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal build, then the
# sanitizer build (AddressSanitizer and UndefinedBehaviorSanitizer) over the same suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh scripts/packages-build.txt scripts/packages-test.txt

# Qt wants a private runtime folder; without one every test run warns.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/tolmi-runtime.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"

cmake --workflow --preset dev
cmake --workflow --preset asan
