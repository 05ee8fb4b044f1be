#!/usr/bin/env bash
# bench/run.sh - the language benchmarks in one go: every program of
# bench/lang/programs.txt in LPC (run by the master of the benchmark world
# bench/mudlib inside the real driver), Lua 5.4, LuaJIT with its JIT off
# and Python 3, then compile speed and memory use.  Prints one table; never
# fails on a slow result.
#
#   bench/run.sh [--quick] [--reps R] [--no-install] [--build DIR] [NAME...]
#
#   --quick       each program once with its small workload (a check that
#                 the suite still runs, e.g. in CI)
#   --reps R      runs per program and language; the best time counts
#                 (default 3, 1 with --quick)
#   --no-install  do not install lua5.4 and luajit when they are missing
#   --harness     run the LPC programs in lpc_bench (the compiler and
#                 interpreter without the world) instead of the driver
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
harness=0
build=$top/build/bench
names=()
while [ $# -gt 0 ]; do
    case $1 in
        --quick) quick=1 ;;
        --reps) reps=$2; shift ;;
        --no-install) install=0 ;;
        --harness) harness=1 ;;
        --build) build=$2; shift ;;
        -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
        *) names+=("$1") ;;
    esac
    shift
done
[ -n "$reps" ] || { [ $quick = 1 ] && reps=1 || reps=3; }
mkdir -p "$build" && build=$(cd "$build" && pwd)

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

# --- the driver and the LPC harness -------------------------------------------
say "building the driver and lpc_bench in $build ..."
if ! { cmake -S "$top" -B "$build" -DLPC_BENCH=ON >"$build.log" 2>&1 &&
       cmake --build "$build" -j"$(nproc)" --target driver lpc_bench >>"$build.log" 2>&1; }; then
    say "build failed; see $build.log"
    exit 1
fi
driver=$build/driver
lpc_bench=$build/bench/lpc_bench

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The benchmark world: bench/mudlib with the programs as /lang, in a
# scratch copy (the driver writes its log below the mudlib).
world=$tmp/world
mkdir -p "$world"
cp -r "$here/mudlib" "$world/lib"
mkdir -p "$world/lib/log"
cp -r "$lang/lpc" "$world/lib/lang"
sed "s|@MUDLIB@|$world/lib|" "$here/mudlib/config.bench" >"$world/bench.cfg"

# run_world FLAG... : boots the driver on the world with these -f flags
run_world() {
    (cd "$world" && LPC_VIRTUAL_CLOCK=1 timeout 900 "$driver" "$world/bench.cfg" -N "$@" \
        </dev/null 2>&1 | sed -n 's/^\]*BENCH //p')
}

# --- programs -----------------------------------------------------------------
selected() {
    [ ${#names[@]} -eq 0 ] && return 0
    local x
    for x in "${names[@]}"; do [ "$x" = "$1" ] && return 0; done
    return 1
}

lpc_mode=driver
[ "$harness" = 1 ] && lpc_mode=harness
if [ $lpc_mode = driver ]; then
    say "running the LPC programs in the driver on the benchmark world ..."
    flags=()
    while read -r name n_full n_quick e_full e_quick; do
        case $name in ''|'#'*) continue ;; esac
        selected "$name" || continue
        n=$n_full
        [ $quick = 1 ] && n=$n_quick
        helper=$(sed -n 's|^// helper: ||p' "$lang/lpc/$name.c" | head -1)
        flags+=("-f$name $n $reps${helper:+ $helper}")
    done <"$manifest"
    run_world "${flags[@]}" >"$tmp/world.out"
    if grep -q '^DONE' "$tmp/world.out"; then
        # "NAME ok USECS RESULT" / "NAME skip|FAIL REASON" -> the harness's columns
        awk '$1 == "DONE" || $1 == "ERROR" { next }
             $2 == "ok" { r = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", r)
                          printf "%s\tok\t%.4f\t%s\n", $1, $3 / 1e6, r; next }
             { r = $0; sub(/^[^ ]+ [^ ]+ /, "", r); printf "%s\t%s\t0\t%s\n", $1, $2, r }' \
            "$tmp/world.out" >"$tmp/lpc"
    else
        say "the driver did not finish the run ($(tail -1 "$tmp/world.out")); using lpc_bench"
        echo "driver run: $(tail -1 "$tmp/world.out"); LPC times from lpc_bench" >>"$tmp/notes"
        lpc_mode=harness
    fi
fi
if [ $lpc_mode = harness ]; then
    say "running the LPC programs in lpc_bench ..."
    lpc_args=(run "$lang/lpc" "$manifest" --reps "$reps")
    [ $quick = 1 ] && lpc_args+=(--quick)
    "$lpc_bench" "${lpc_args[@]}" "${names[@]}" >"$tmp/lpc" 2>"$tmp/lpc.err"
fi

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
    selected "$name" || continue
    if [ $quick = 1 ]; then n=$n_quick want=$e_quick; else n=$n_full want=$e_full; fi
    line=$(awk -F'\t' -v p="$name" '$1 == p' "$tmp/lpc")
    status=$(echo "$line" | cut -f2)
    case $status in
        ok) drv=$(echo "$line" | cut -f3)
            got=$(echo "$line" | cut -f4)
            result_ok "$got" "$want" ||
                { drv="WRONG"; echo "$name: driver result $got, expected $want" >>"$tmp/notes"; } ;;
        skip) drv="skip"; echo "$name: $(echo "$line" | cut -f4)" >>"$tmp/notes" ;;
        '') drv="-"; echo "$name: no LPC result" >>"$tmp/notes" ;;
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
echo "Programs ($( [ $quick = 1 ] && echo quick || echo "best of $reps" ); seconds; LPC in the $( [ $lpc_mode = driver ] && echo "driver on bench/mudlib" || echo "lpc_bench harness" ); ratio = driver / other, below 1: the driver is faster)"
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
echo "Memory (bytes per item)"
if [ $quick = 0 ]; then
    echo "  driver, peak resident size of the booted driver with and without the items:"
    "$python" "$lang/memory_driver.py" "$driver" "$world/bench.cfg" 2>&1 |
        awk -F'\t' '{ printf "    %-12s %8s  %s\n", $1, $3, $4 }'
fi
echo "  driver value layer and object records made directly (lpc_bench, allocator bytes in use):"
"$lpc_bench" memory "$lang/lpc" 2>&1 | awk -F'\t' '{ printf "    %-12s %8s  %s\n", $1, $3, $4 }'
for lua in lua5.4 luajit; do
    have $lua || continue
    echo "  $lua (collectgarbage count):"
    $lua "$lang/lua/memory.lua" | sed 's/^/    /'
done
if [ -n "$python" ]; then
    echo "  python3 (tracemalloc; list items are int objects beyond the small-int cache):"
    "$python" "$lang/python/memory.py" | sed 's/^/    /'
fi

echo
btype=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
echo "Machine: $(nproc) cores, $(uname -m), $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -1); driver build ${btype:-RelWithDebInfo (the project default, -O2 -g)}"
exit 0
