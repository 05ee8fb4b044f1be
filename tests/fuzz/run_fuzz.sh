#!/usr/bin/env bash
# Builds the compiler fuzz target with clang's libFuzzer and runs it.
# Usage: tests/fuzz/run_fuzz.sh [seconds]   (default 60)
# The seed corpus is the LPC test world; findings go to build/fuzz/.
# Sources clang does not accept (g++ extensions) are built with g++,
# without instrumentation.
set -euo pipefail
cd "$(dirname "$0")/../.."
secs=${1:-60}
out=build/fuzz
mkdir -p "$out/gen" "$out/obj" "$out/corpus"
bison -o "$out/gen/grammar.tab.cpp" --defines="$out/gen/grammar.tab.h" src/compiler/grammar.y
flags="-std=c++20 -O1 -g -Isrc -I$out/gen"
san="-fsanitize=fuzzer-no-link,address,undefined"
build_one() {
    local src=$1 obj=$out/obj/$(echo "$1" | tr / _).o
    clang++ $flags $san -c "$src" -o "$obj" 2>/dev/null || g++ $flags -c "$src" -o "$obj"
}
export -f build_one
export flags san out
{ find src -name '*.cpp' ! -path src/driver/main.cpp; echo "$out/gen/grammar.tab.cpp";
  echo tests/fuzz/compile_fuzz.cpp; } | xargs -P "$(nproc)" -I{} bash -c 'build_one {}'
clang++ -fsanitize=fuzzer,address,undefined "$out"/obj/*.o -o "$out/compile_fuzz" -lm
find tests/mudlib -name '*.c' -exec cp {} "$out/corpus/" \;
cd "$out"
ASAN_OPTIONS=detect_leaks=0 ./compile_fuzz -max_total_time="$secs" -max_len=4096 -timeout=10 corpus
