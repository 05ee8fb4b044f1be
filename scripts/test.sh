#!/usr/bin/env bash
# Builds the driver twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test layer in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test

jobs=$(nproc)
status=0
for flavour in release asan; do
  dir=build/$flavour
  if [ $flavour = asan ]; then san=ON; else san=OFF; fi
  echo "== $flavour build"
  cmake -S . -B "$dir" -DLPC_SANITIZE=$san >/dev/null
  cmake --build "$dir" -j"$jobs"
  echo "== $flavour tests"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  if ! ctest --test-dir "$dir" -j"$jobs" --output-on-failure --timeout 300; then
    status=1
  fi
done
exit $status
