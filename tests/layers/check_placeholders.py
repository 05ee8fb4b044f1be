#!/usr/bin/env python3
"""Lists the efuns and hooks still answered by their weak stand-ins, and
fails when a real body exists but the stand-in still wins.

Usage:
    check_placeholders.py EFUN_TABLE_DEF NOT_BUILT_CPP DRIVER OBJECT...
    check_placeholders.py --self-test

Every efun of the table (EFUN rows of vm/efun_table.def) has a weak
stand-in f_<name> in efuns/efun_placeholders.cpp, and every hook of a
feature not built yet a weak stand-in in efuns/not_built.cpp (the NOT_BUILT
definitions).  A real body is an ordinary definition of the same name, which
replaces the stand-in at link time.  That goes wrong silently when

  - the body is static (a local symbol: the stand-in stays global);
  - the body's name is misspelt (an f_ routine in efuns/ that no efun of
    the table names);
  - the link does not pick the body (the driver's symbol is still the weak
    one although an object defines it strongly: linking from a static
    archive, for one, takes the stand-in's member and never the body's).

The symbols come from `nm` of the linked driver and of the objects it was
linked from.  The names still without a body are printed; any of the three
faults above is printed as FAULT and the exit status is 1.
"""
import os
import re
import subprocess
import sys

EFUN_ROW = re.compile(r'^EFUN\((\w+),', re.M)
HOOK_ROW = re.compile(r'^NOT_BUILT\s+[\w:<>\*&\s]+?\b(\w+)\(', re.M)
NM_LINE = re.compile(r'^[0-9a-fA-F]*\s+([A-Za-z])\s+(.*)$')


def efun_routines(def_text):
    return ["f_" + name for name in EFUN_ROW.findall(def_text)]


def hook_names(not_built_text):
    return HOOK_ROW.findall(not_built_text)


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


def is_standin(obj):
    base = os.path.basename(obj)
    return base.startswith("efun_placeholders.") or base.startswith("not_built.")


def in_efuns_floor(obj):
    return re.search(r"(^|/)efuns/", obj.replace(os.sep, "/")) is not None


def judge(routines, hooks, driver_syms, objects):
    """objects: {object path: symbol table}.  Returns (missing, faults)."""
    names = set(routines) | set(hooks)
    faults = []
    strong_in = {}
    for obj, table in objects.items():
        if is_standin(obj):
            continue
        for name, kinds in table.items():
            if name not in names:
                if (in_efuns_floor(obj) and name.startswith("f_") and "T" in kinds
                        and name not in routines):
                    faults.append(f"{obj}: {name} is no efun of the table (misspelt?)")
                continue
            if "t" in kinds:
                faults.append(f"{obj}: {name} is static, so the stand-in still wins")
            if "T" in kinds:
                strong_in.setdefault(name, obj)
    missing = []
    for name in routines + hooks:
        kinds = driver_syms.get(name, set())
        if "T" in kinds:
            continue
        if name in strong_in:
            faults.append(f"{strong_in[name]}: {name} has a body, but the driver links "
                          f"the stand-in")
        else:
            missing.append(name)
    return missing, faults


def self_test():
    routines = ["f_alpha", "f_beta", "f_gamma"]
    hooks = ["ed_cmd"]
    standins = {"efuns/efun_placeholders.o": {"f_alpha": {"W"}, "f_beta": {"W"}, "f_gamma": {"W"}},
                "efuns/not_built.o": {"ed_cmd": {"W"}}}
    cases = [
        # (name, objects beyond the stand-ins, driver symbols, expected missing, expected fault words)
        ("clean", {"efuns/a.o": {"f_alpha": {"T"}}},
         {"f_alpha": {"T"}, "f_beta": {"W"}, "f_gamma": {"W"}, "ed_cmd": {"W"}},
         ["f_beta", "f_gamma", "ed_cmd"], []),
        ("static body", {"efuns/a.o": {"f_alpha": {"t"}}},
         {"f_alpha": {"W"}, "f_beta": {"W"}, "f_gamma": {"W"}, "ed_cmd": {"W"}},
         ["f_alpha", "f_beta", "f_gamma", "ed_cmd"], ["static"]),
        ("misspelt body", {"efuns/a.o": {"f_alpah": {"T"}}},
         {"f_alpha": {"W"}, "f_beta": {"W"}, "f_gamma": {"W"}, "ed_cmd": {"W"}},
         ["f_alpha", "f_beta", "f_gamma", "ed_cmd"], ["misspelt"]),
        ("stand-in linked over a body", {"efuns/a.o": {"f_beta": {"T"}}, "editor/ed.o": {"ed_cmd": {"T"}}},
         {"f_alpha": {"W"}, "f_beta": {"W"}, "f_gamma": {"W"}, "ed_cmd": {"W"}},
         ["f_alpha", "f_gamma"], ["links the stand-in", "links the stand-in"]),
        ("operators outside efuns/ are not efuns", {"vm/ops.o": {"f_add": {"T"}}},
         {"f_alpha": {"W"}, "f_beta": {"W"}, "f_gamma": {"W"}, "ed_cmd": {"W"}},
         ["f_alpha", "f_beta", "f_gamma", "ed_cmd"], []),
    ]
    ok = True
    for name, extra, driver, want_missing, want_faults in cases:
        objects = dict(standins)
        objects.update(extra)
        missing, faults = judge(routines, hooks, driver, objects)
        good = sorted(missing) == sorted(want_missing) and len(faults) == len(want_faults) and \
            all(any(w in f for f in faults) for w in want_faults)
        print(("ok   " if good else "FAIL ") + name + (f": {missing} {faults}" if not good else ""))
        ok = ok and good
    # The parsers read the real formats.
    if efun_routines('EFUN(_to_int, "_to_int", 120, ...)\nEFUN_ALIAS("to_int", 120)\n') != ["f__to_int"]:
        print("FAIL efun row parser")
        ok = False
    if hook_names("NOT_BUILT void ed_cmd(char*) {}\nNOT_BUILT bool replace_programs_pending() { return false; }\n") \
            != ["ed_cmd", "replace_programs_pending"]:
        print("FAIL hook parser")
        ok = False
    return 0 if ok else 1


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) < 5:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    def_path, not_built_path, driver, objs = argv[1], argv[2], argv[3], argv[4:]
    with open(def_path, encoding="utf-8") as f:
        routines = efun_routines(f.read())
    with open(not_built_path, encoding="utf-8") as f:
        hooks = hook_names(f.read())
    objects = {obj: symbols(obj) for obj in objs}
    missing, faults = judge(routines, hooks, symbols(driver), objects)
    missing_efuns = [n for n in missing if n in routines]
    missing_hooks = [n for n in missing if n not in routines]
    print(f"{len(missing_efuns)} of {len(routines)} efuns still without a body:")
    print("  " + " ".join(n[2:] for n in missing_efuns))
    print(f"{len(missing_hooks)} of {len(hooks)} hooks still on their stand-in:")
    print("  " + " ".join(missing_hooks))
    for fault in faults:
        print("FAULT " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
