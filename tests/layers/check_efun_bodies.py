#!/usr/bin/env python3
"""Fails unless every efun of the table has exactly one body linked into
the driver.

Usage:
    check_efun_bodies.py EFUN_TABLE_DEF DRIVER OBJECT...
    check_efun_bodies.py --self-test

Every efun of the table (EFUN rows of vm/efun_table.def) names a routine
f_<name>, which its family defines in efuns/ with external linkage.  The
dispatch table (efuns/efun_routines.cpp) takes each routine's address, so
a routine that is missing fails the link; this check names the faults the
link does not make plain:

  - a routine is defined static in some object (a local symbol nobody else
    can reach, beside or instead of the real one);
  - an f_ routine in efuns/ that no efun of the table names (misspelt);
  - a routine defined in more than one object, or not defined by the
    driver as an ordinary global function.

The symbols come from `nm` of the linked driver and of the objects it was
linked from.  Each fault is printed as FAULT and the exit status is 1.
"""
import os
import re
import subprocess
import sys

EFUN_ROW = re.compile(r'^EFUN\((\w+),', re.M)
NM_LINE = re.compile(r'^[0-9a-fA-F]*\s+([A-Za-z])\s+(.*)$')


def efun_routines(def_text):
    return ["f_" + name for name in EFUN_ROW.findall(def_text)]


def symbols(path):
    """{name: set of nm kinds} of the functions defined in path."""
    out = subprocess.run(["nm", "-C", "--defined-only", path], capture_output=True,
                         text=True, check=True).stdout
    table = {}
    for line in out.splitlines():
        m = NM_LINE.match(line)
        if not m:
            continue
        kind, name = m.groups()
        if "[clone" in name:   # a compiler-made part of a function (.cold)
            continue
        name = name.split("(", 1)[0]
        table.setdefault(name, set()).add(kind)
    return table


def in_efuns_floor(obj):
    return re.search(r"(^|/)efuns/", obj.replace(os.sep, "/")) is not None


def judge(routines, driver_syms, objects):
    """objects: {object path: symbol table}.  Returns the faults."""
    names = set(routines)
    faults = []
    strong_in = {}
    for obj, table in objects.items():
        for name, kinds in table.items():
            if name not in names:
                if (in_efuns_floor(obj) and name.startswith("f_") and "T" in kinds):
                    faults.append(f"{obj}: {name} is no efun of the table (misspelt?)")
                continue
            if "t" in kinds:
                faults.append(f"{obj}: {name} is static")
            if "T" in kinds or "W" in kinds:
                strong_in.setdefault(name, []).append(obj)
    for name in routines:
        where = strong_in.get(name, [])
        if len(where) > 1:
            faults.append(f"{name} is defined in {len(where)} objects: {' '.join(sorted(where))}")
        if driver_syms.get(name, set()) != {"T"} or not where:
            faults.append(f"{name} has no body of its own linked into the driver")
    return faults


def self_test():
    routines = ["f_alpha", "f_beta"]
    whole = {"f_alpha": {"T"}, "f_beta": {"T"}}
    cases = [
        # (name, objects, driver symbols, expected fault words)
        ("clean", {"efuns/a.o": {"f_alpha": {"T"}}, "efuns/b.o": {"f_beta": {"T"}}}, whole, []),
        ("static body", {"efuns/a.o": {"f_alpha": {"t"}}, "efuns/b.o": {"f_beta": {"T"}}},
         {"f_beta": {"T"}}, ["static", "no body"]),
        ("static copy beside the body",
         {"efuns/a.o": {"f_alpha": {"T"}}, "efuns/b.o": {"f_beta": {"T"}}, "efuns/c.o": {"f_beta": {"t"}}},
         whole, ["static"]),
        ("misspelt body", {"efuns/a.o": {"f_alpah": {"T"}}, "efuns/b.o": {"f_beta": {"T"}}},
         {"f_alpah": {"T"}, "f_beta": {"T"}}, ["misspelt", "no body"]),
        ("two bodies", {"efuns/a.o": {"f_alpha": {"T"}}, "efuns/b.o": {"f_beta": {"T"}},
                        "efuns/c.o": {"f_alpha": {"W"}}}, whole, ["2 objects"]),
        ("weak body only", {"efuns/a.o": {"f_alpha": {"W"}}, "efuns/b.o": {"f_beta": {"T"}}},
         {"f_alpha": {"W"}, "f_beta": {"T"}}, ["no body"]),
        ("operators outside efuns/ are not efuns",
         {"efuns/a.o": {"f_alpha": {"T"}}, "efuns/b.o": {"f_beta": {"T"}}, "vm/ops.o": {"f_add": {"T"}}},
         whole, []),
    ]
    ok = True
    for name, objects, driver, want_faults in cases:
        faults = judge(routines, driver, objects)
        good = len(faults) == len(want_faults) and all(any(w in f for f in faults) for w in want_faults)
        print(("ok   " if good else "FAIL ") + name + (f": {faults}" if not good else ""))
        ok = ok and good
    # The parser reads the real format.
    if efun_routines('EFUN(_to_int, "_to_int", 120, ...)\nEFUN_ALIAS("to_int", 120)\n') != ["f__to_int"]:
        print("FAIL efun row parser")
        ok = False
    return 0 if ok else 1


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) < 4:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    def_path, driver, objs = argv[1], argv[2], argv[3:]
    with open(def_path, encoding="utf-8") as f:
        routines = efun_routines(f.read())
    objects = {obj: symbols(obj) for obj in objs}
    faults = judge(routines, symbols(driver), objects)
    for fault in faults:
        print("FAULT " + fault)
    if faults:
        return 1
    print(f"all {len(routines)} efuns have exactly one body linked into the driver")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
