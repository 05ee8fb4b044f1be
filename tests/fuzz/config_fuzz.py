#!/usr/bin/env python3
"""Starts the driver on mutated configuration files (exploratory, by hand).

Usage: config_fuzz.py DRIVER WORLD [count [seed]]

Each run gets a scratch copy of WORLD and a configuration derived from a
valid one by dropping, doubling or garbling lines and values.  A driver
that refuses the file (status 255) or keeps running until the time limit
is fine; any other signal, or a sanitizer report, is a finding, kept as
findings/config-N.txt with the driver's output.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

BASE = [
    "name : fuzz", "mudlib directory : %(lib)s", "binary directory : %(dir)s", "log directory : /log",
    "include directories : /include", "save binaries directory : /binaries", "master file : /secure/master",
    "simulated efun file : /secure/simul_efun", "swap file : /swap", "debug log file : debug.log",
    "global include file : <globals.h>", "default fail message : What?", "time to clean up : 600",
    "time to reset : 1800", "time to swap : 300", "inherit chain size : 30", "maximum evaluation cost : 1000000",
    "maximum array size : 15000", "maximum buffer size : 400000", "maximum mapping size : 15000",
    "maximum string length : 200000", "maximum bits in a bitfield : 1200", "maximum byte transfer : 10000",
    "maximum read file size : 200000", "reserved size : 0", "hash table size : 7001", "object table size : 1501",
]
ODD_VALUES = ["", "0", "-1", "-2147483648", "2147483647", "4294967296", "99999999999999999999", "x", "1x",
              " ", "/", "//", "..", "/../..", "\\", "%s%n%s", "a" * 5000, "\x00", "\xff\xfe", ":", "::"]


def mutate(rng, lines):
    lines = list(lines)
    for _ in range(rng.randint(1, 5)):
        i = rng.randrange(len(lines))
        if lines[i].startswith("external_port"):
            continue  # never a port other tests may use
        how = rng.randrange(7)
        if how == 0:
            del lines[i]
        elif how == 1:
            lines.insert(i, lines[i])
        elif how == 2 and ":" in lines[i]:
            key = lines[i].split(":", 1)[0]
            lines[i] = key + ": " + rng.choice(ODD_VALUES)
        elif how == 3:
            lines[i] = lines[i].replace(" : ", rng.choice([":", " ", "  :  ", " :: ", "="]), 1)
        elif how == 4:
            lines.insert(i, rng.choice(["#", "# comment", "", "   ", "unknown key : 1", ":", "x" * 3000]))
        elif how == 5:
            cut = rng.randrange(len(lines[i]) + 1)
            lines[i] = lines[i][:cut]
        else:
            lines[i] = "".join(chr(rng.randrange(256)) for _ in range(rng.randrange(40)))
        if not lines:
            lines = [""]
    return lines


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    driver, world = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    findings = 0
    os.makedirs("findings", exist_ok=True)
    for n in range(seed, seed + count):
        rng = random.Random(n)
        d = tempfile.mkdtemp(prefix="cfgfuzz_")
        lib = os.path.join(d, "lib")
        shutil.copytree(world, lib, ignore=shutil.ignore_patterns("*.o", "debug.log"))
        for sub in ("log", "data", "include"):
            os.makedirs(os.path.join(lib, sub), exist_ok=True)
        open(os.path.join(lib, "include", "globals.h"), "a").close()
        port = 52000 + 10 * rng.randrange(1000)
        lines = [l % {"lib": lib, "dir": d} for l in BASE] + ["external_port_1 : telnet %d" % port]
        text = "\n".join(mutate(rng, lines)) + ("\n" if rng.randrange(4) else "")
        cfg = os.path.join(d, "config")
        with open(cfg, "w", encoding="latin-1") as f:
            f.write(text)
        try:
            p = subprocess.run([driver, cfg], cwd=d, capture_output=True, timeout=3)
            status, out = p.returncode, p.stdout + p.stderr
        except subprocess.TimeoutExpired as e:
            status, out = None, (e.stdout or b"") + (e.stderr or b"")
        bad = (status is not None and status not in (255, 0)) or b"Sanitizer" in out or b"runtime error" in out
        if bad:
            findings += 1
            path = "findings/config-%d.txt" % n
            with open(path, "wb") as f:
                f.write(b"status %s\n--- config\n" % str(status).encode() + text.encode("latin-1") +
                        b"\n--- output\n" + out)
            print("FINDING status %s: %s" % (status, path))
        shutil.rmtree(d, ignore_errors=True)
    print("%d configurations, %d findings" % (count, findings))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
