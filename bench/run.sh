#!/usr/bin/env bash
# bench/run.sh - the language benchmarks in one go: every program of
# bench/lang/programs.txt in LPC (inside the driver's own compiler and
# interpreter), Lua 5.4, LuaJIT with its JIT off and Python 3, then compile
# speed and memory use.  Prints one table; never fails on a slow result.
#
#   bench/run.sh [--quick] [--reps R] [--no-install] [--build DIR] [NAME...]
#
#   --quick       each program once with its small workload (a check that
#                 the suite still runs, e.g. in CI)
#   --reps R      runs per program and language; the best time counts
#                 (default 3, 1 with --quick)
#   --no-install  do not install lua5.4 and luajit when they are missing
#   --build DIR   build directory (default build/bench)
#   NAME...       only these programs
#
# Times are measured inside each process around the workload, so start-up
# (and, for LPC, compilation) is not counted.  Every run's result is
# checked against the manifest: a wrong result is marked "WRONG".
set -u

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
lang=$here/lang
manifest=$lang/programs.txt
quick=0
reps=
install=1
build=$top/build/bench
names=()
while [ $# -gt 0 ]; do
    case $1 in
        --quick) quick=1 ;;
        --reps) reps=$2; shift ;;
        --no-install) install=0 ;;
        --build) build=$2; shift ;;
        -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
        *) names+=("$1") ;;
    esac
    shift
done
[ -n "$reps" ] || { [ $quick = 1 ] && reps=1 || reps=3; }

say() { echo "$*" >&2; }

# --- tools ------------------------------------------------------------------
if [ $install = 1 ]; then
    missing=()
    command -v lua5.4 >/dev/null || missing+=(lua5.4)
    command -v luajit >/dev/null || missing+=(luajit)
    if [ ${#missing[@]} -gt 0 ]; then
        say "installing ${missing[*]} ..."
        if [ "$(id -u)" = 0 ]; then sudo=; else sudo=sudo; fi
        $sudo apt-get install -y "${missing[@]}" >/dev/null 2>&1 ||
            { $sudo apt-get update >/dev/null 2>&1 &&
              $sudo apt-get install -y "${missing[@]}" >/dev/null 2>&1; } ||
            say "could not install ${missing[*]}: their columns stay empty"
    fi
fi
have() { command -v "$1" >/dev/null; }
python=$(command -v python3 || true)

# --- the LPC harness ----------------------------------------------------------
say "building lpc_bench in $build ..."
if ! { cmake -S "$top" -B "$build" -DLPC_BENCH=ON >"$build.log" 2>&1 &&
       cmake --build "$build" -j"$(nproc)" --target lpc_bench >>"$build.log" 2>&1; }; then
    say "build failed; see $build.log"
    exit 1
fi
lpc_bench=$build/bench/lpc_bench

# --- programs -----------------------------------------------------------------
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

lpc_args=(run "$lang/lpc" "$manifest" --reps "$reps")
[ $quick = 1 ] && lpc_args+=(--quick)
say "running the LPC programs ..."
"$lpc_bench" "${lpc_args[@]}" "${names[@]}" >"$tmp/lpc" 2>"$tmp/lpc.err"

# result_ok GOT WANT: exact, or within 1e-3 for floats
result_ok() {
    awk -v g="$1" -v w="$2" 'BEGIN {
        if (index(w, ".") == 0) exit !(g == w);
        d = g - w; if (d < 0) d = -d; a = w < 0 ? -w : w;
        exit !(g ~ /^-?[0-9.]+$/ && d <= 1e-3 * a) }'
}

# run_other TOOL... : prints the time, "WRONG", or "-"
run_other() {
    local out t r
    out=$("$@" "$n" "$reps" 2>/dev/null) || { echo "-"; return; }
    t=${out%%$'\t'*}
    r=${out#*$'\t'}
    if result_ok "$r" "$want"; then echo "$t"; else echo "WRONG($r)"; fi
}

printf "%s\t%s\t%s\t%s\t%s\n" program driver lua5.4 luajit-joff python3 >"$tmp/table"
while read -r name n_full n_quick e_full e_quick; do
    case $name in ''|'#'*) continue ;; esac
    if [ ${#names[@]} -gt 0 ]; then
        found=0
        for x in "${names[@]}"; do [ "$x" = "$name" ] && found=1; done
        [ $found = 1 ] || continue
    fi
    if [ $quick = 1 ]; then n=$n_quick want=$e_quick; else n=$n_full want=$e_full; fi
    line=$(awk -F'\t' -v p="$name" '$1 == p' "$tmp/lpc")
    status=$(echo "$line" | cut -f2)
    case $status in
        ok) drv=$(echo "$line" | cut -f3) ;;
        skip) drv="skip"; echo "$name: $(echo "$line" | cut -f4)" >>"$tmp/notes" ;;
        *) drv="FAIL"; echo "$name: $(echo "$line" | cut -f4)" >>"$tmp/notes" ;;
    esac
    say "running $name (n=$n) ..."
    lua=- jit=- py=-
    have lua5.4 && lua=$(run_other lua5.4 "$lang/lua/$name.lua")
    have luajit && jit=$(run_other luajit -joff "$lang/lua/$name.lua")
    [ -n "$python" ] && py=$(run_other "$python" "$lang/python/$name.py")
    printf "%s\t%s\t%s\t%s\t%s\n" "$name" "$drv" "$lua" "$jit" "$py" >>"$tmp/table"
done <"$manifest"

echo
echo "Programs ($( [ $quick = 1 ] && echo quick || echo "best of $reps" ); seconds; ratio = driver / other, below 1 means the driver is faster)"
awk -F'\t' '
    function num(x) { return x ~ /^[0-9.]+$/ }
    function ratio(a, b) { return (num(a) && num(b) && b > 0) ? sprintf("%.2f", a / b) : "-" }
    NR == 1 { printf "%-12s %9s %9s %11s %9s   %8s %8s %8s\n", $1, $2, $3, $4, $5, "/lua5.4", "/luajit", "/python"; next }
    { printf "%-12s %9s %9s %11s %9s   %8s %8s %8s\n", $1, $2, $3, $4, $5,
             ratio($2, $3), ratio($2, $4), ratio($2, $5) }' "$tmp/table"
if [ -s "$tmp/notes" ]; then
    echo
    echo "Notes:"
    sed 's/^/  /' "$tmp/notes"
fi

# --- compile speed ----------------------------------------------------------
# One file of 400 generated functions (about 6800 lines: the driver's
# program size limit allows little more), compiled many times.
echo
funcs=400 creps=20
[ $quick = 1 ] && funcs=50 creps=1
"$python" "$lang/gen_source.py" "$funcs" "$tmp/compile_bench.c" "$tmp/compile_bench.lua"
lines=$(wc -l <"$tmp/compile_bench.c")
llines=$(wc -l <"$tmp/compile_bench.lua")
echo "Compile speed (generated files of $funcs functions: LPC $lines lines, Lua $llines lines; best of $creps)"
out=$("$lpc_bench" compile "$tmp/compile_bench.c" --reps "$creps" 2>&1) &&
    printf "  %-26s %9s lines/s  (%s s)\n" "driver compile_file" "$(echo "$out" | cut -f3)" "$(echo "$out" | cut -f2)" ||
    echo "  driver compile failed: $out"
for lua in lua5.4 luajit; do
    have $lua || continue
    out=$($lua "$lang/lua/compile.lua" "$tmp/compile_bench.lua" "$creps")
    printf "  %-26s %9s lines/s  (%s s)\n" "$lua load() in process" "$(echo "$out" | cut -f3)" "$(echo "$out" | cut -f2)"
done
luac=$(command -v luac5.4 || command -v luac || true)
if [ -n "$luac" ]; then
    best=
    for _ in $(seq "$creps"); do
        t=$("$python" -c 'import subprocess, sys, time
t0 = time.perf_counter()
subprocess.run([sys.argv[1], "-p", sys.argv[2]], check=True)
print("%.4f" % (time.perf_counter() - t0))' "$luac" "$tmp/compile_bench.lua")
        if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    done
    printf "  %-26s %9.0f lines/s  (%s s, process start included)\n" "$(basename "$luac") -p" \
        "$(awk -v l="$llines" -v t="$best" 'BEGIN { print l / t }')" "$best"
else
    echo "  luac: not installed"
fi

# --- memory -----------------------------------------------------------------
echo
echo "Memory (bytes, growth of the allocator's bytes in use)"
"$lpc_bench" memory "$lang/lpc" 2>&1 | awk -F'\t' '{ printf "  driver %-12s %8s per item  %s\n", $1, $3, $4 }'
have lua5.4 && lua5.4 "$lang/lua/memory.lua" | sed 's/^/  lua5.4 /'
have luajit && luajit -joff "$lang/lua/memory.lua" | sed 's/^/  luajit /'
[ -n "$python" ] && "$python" "$lang/python/memory.py" | sed 's/^/  python /'

echo
btype=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
echo "Machine: $(nproc) cores, $(uname -m), $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -1); driver build ${btype:-RelWithDebInfo (the project default, -O2 -g)}"
exit 0
