#!/usr/bin/env bash
# Builds the driver and starts it on the bundled default world.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release >/dev/null
cmake --build build/release -j"$(nproc)"
exec build/release/driver mudlib/config.default "$@"
