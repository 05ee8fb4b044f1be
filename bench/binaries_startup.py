#!/usr/bin/env python3
"""Start-up time of a world of 500 files, with and without saved binaries.

Usage: bench/binaries_startup.py [DRIVER] [--files N] [--reps R]

Generates a world in a scratch directory: a master that preloads every
file, 10 base programs that the others inherit, one include file, and N
programs (500 by default) of some twenty functions each, all compiled with
"#pragma save_binary".  The driver starts, preloads the world and shuts
down at once (the master's epilog schedules shutdown()).  Three start-ups
are timed, each the best of R runs:

  compiled   no binaries exist: every file is compiled (the binaries are
             written too, but into a directory that is removed each run)
  saving     the same, keeping the binaries
  binaries   every file is loaded from its saved binary

The ratio compiled / binaries is the figure of interest.  Not a test:
nothing here fails on a slow result.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

MASTER = r'''
string *preload = ({ });
void flag(string f) { }
string get_root_uid() { return "Root"; }
string get_bb_uid() { return "Backbone"; }
string creator_file(string f) { return "Root"; }
int valid_save_binary(string f) { return 1; }
mixed valid_read(string p, mixed c, string f) { return 1; }
mixed valid_write(string p, mixed c, string f) { return 1; }
void log_error(string file, string msg) { debug_message(msg); }
void error_handler(mapping e, int caught) { debug_message(e["error"]); }
string *get_preloads() {
    string *r = ({ });
    for (int i = 0; i < FILES; i++)
        r += ({ "/area/p" + i });
    return r;
}
string *epilog(int eflag) {
    call_out("finish", 0);
    return get_preloads();
}
void preload(string file) { load_object(file); }
void finish() { shutdown(0); }
'''

BASE = r'''#pragma save_binary
#include "/include/common.h"
int base_counter_%(i)d;
mapping base_table_%(i)d = ([ ]);
int base_value_%(i)d(int x) { return x * %(i)d + LIMIT; }
string base_name_%(i)d() { return "base%(i)d"; }
varargs mixed base_lookup_%(i)d(string key, mixed def) {
    if (undefinedp(base_table_%(i)d[key])) return def;
    return base_table_%(i)d[key];
}
'''


def program(n, bases):
    base = n % bases
    lines = ["#pragma save_binary", '#include "/include/common.h"',
             'inherit "/base/b%d";' % base, "int counter;", "string *names = ({ });",
             "mapping data = ([ \"k%d\": %d ]);" % (n, n)]
    for f in range(20):
        lines.append("int f%d(int a, int b) {" % f)
        lines.append("    int t = a;")
        lines.append("    for (int i = 0; i < b; i++) t += i * %d;" % (f + 1))
        lines.append("    switch (a) { case 0: t++; break; case 1..5: t += 2; break; default: t--; }")
        lines.append("    if (t > LIMIT) t = base_value_%d(t) %% LIMIT;" % base)
        lines.append("    return t + counter;")
        lines.append("}")
    lines.append("string name(string s) {")
    lines.append('    switch (s) { case "alpha": return "a"; case "beta": return "b"; case "gamma": return "g"; }')
    lines.append('    return sprintf("%%s-%%d", base_name_%d(), counter);' % base)
    lines.append("}")
    lines.append("void create() { counter = %d; names = ({ \"x\", \"y\", \"z\" }); }" % n)
    return "\n".join(lines) + "\n"


def make_world(top, files, bases=10):
    lib = os.path.join(top, "lib")
    for d in ("secure", "include", "base", "area", "log"):
        os.makedirs(os.path.join(lib, d), exist_ok=True)
    with open(os.path.join(lib, "secure", "master.c"), "w") as f:
        f.write("#define FILES %d\n" % files + MASTER)
    with open(os.path.join(lib, "secure", "simul_efun.c"), "w") as f:
        f.write("int simul_nothing() { return 0; }\n")
    with open(os.path.join(lib, "include", "globals.h"), "w") as f:
        f.write("// nothing global\n")
    with open(os.path.join(lib, "include", "common.h"), "w") as f:
        f.write("#define LIMIT 100000\n")
    for i in range(bases):
        with open(os.path.join(lib, "base", "b%d.c" % i), "w") as f:
            f.write(BASE % {"i": i})
    for n in range(files):
        with open(os.path.join(lib, "area", "p%d.c" % n), "w") as f:
            f.write(program(n, bases))
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "mudlib", "config.bench")) as f:
        cfg = f.read().replace("@MUDLIB@", lib)
    cfg_path = os.path.join(top, "bench.cfg")
    with open(cfg_path, "w") as f:
        f.write(cfg)
    return lib, cfg_path


def start(driver, top, cfg):
    t0 = time.perf_counter()
    proc = subprocess.run([driver, cfg, "-N"], cwd=top, capture_output=True, timeout=600,
                          env=dict(os.environ, LPC_VIRTUAL_CLOCK="1"))
    elapsed = time.perf_counter() - t0
    out = proc.stdout.decode("utf-8", "replace") + proc.stderr.decode("utf-8", "replace")
    if "Error" in out or "rror in" in out or proc.returncode != 0:
        print(out[-2000:])
    return elapsed


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    driver = os.path.join(here, "..", "build", "release", "driver")
    files, reps = 500, 5
    args = argv[1:]
    while args:
        a = args.pop(0)
        if a == "--files":
            files = int(args.pop(0))
        elif a == "--reps":
            reps = int(args.pop(0))
        else:
            driver = a
    driver = os.path.abspath(driver)
    top = tempfile.mkdtemp(prefix="lpc_binaries_bench_")
    try:
        lib, cfg = make_world(top, files)
        saved = os.path.join(lib, "binaries")

        def best(prepare):
            times = []
            for _ in range(reps):
                prepare()
                times.append(start(driver, top, cfg))
            return min(times)

        def no_binaries():
            shutil.rmtree(saved, ignore_errors=True)
            os.makedirs(saved)

        compiled = best(no_binaries)
        no_binaries()
        saving = start(driver, top, cfg)
        count = sum(len(f) for _, _, f in os.walk(saved))
        loaded = best(lambda: None)
        print("world: %d programs (+10 inherited), %d binaries saved" % (files, count))
        print("compiled  %.3f s" % compiled)
        print("saving    %.3f s" % saving)
        print("binaries  %.3f s" % loaded)
        print("ratio compiled / binaries: %.2f" % (compiled / loaded))
    finally:
        shutil.rmtree(top, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
