#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh scripts/packages-build.txt
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/tolmi
