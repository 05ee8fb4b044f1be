#!/usr/bin/env bash
# Exploratory runs of the input readers' mutation targets (restore_object,
# sprintf formats, the configuration reader, regular expressions), longer than the unit suite's
# and from a new seed, in the sanitizer build.
# Usage: tests/fuzz/run_inputs_fuzz.sh [seconds-per-target [seed [build-dir]]]
#        (defaults: 300, a random seed, build/asan)
# The input running when a target crashes is left in build/fuzz/findings
# as <target>.current; copy it into tests/fuzz/fixtures/<target>/ (a name
# that says what it broke) once it is mended, and every later run replays
# it.  The MUD-port framing has its own run: FUZZ_SECONDS=N on
# tests/e2e/fuzz_mud_test.py.
set -euo pipefail
cd "$(dirname "$0")/../.."
secs=${1:-300}
seed=${2:-$RANDOM}
dir=${3:-build/asan}
mkdir -p build/fuzz/findings
export FUZZ_SECONDS=$secs FUZZ_SEED=$seed FUZZ_FINDINGS=$PWD/build/fuzz/findings
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
echo "seed $seed, $secs s per target"
status=0
for t in RestoreObject Sprintf Configuration Regexp; do
  "$dir/tests/unit_tests" --gtest_filter="HardenInputs.$t*" || status=1
done
ls build/fuzz/findings
exit $status
