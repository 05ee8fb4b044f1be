#!/usr/bin/env bash
# Builds the driver (nothing else: no tests, so no GoogleTest) and starts
# it on the bundled default world, which listens on port 4000.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/run -DLPC_TESTS=OFF >/dev/null
cmake --build build/run -j"$(nproc)" --target driver
exec build/run/driver mudlib/config.default "$@"
