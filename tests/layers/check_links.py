#!/usr/bin/env python3
"""Fails when the object files of a floor need a symbol that only a floor
above defines.

The include check sees what a file names; this one sees what the linker
resolves, which also catches a declaration kept in a low header while its
definition sits higher up.  The floors are those of check_includes.py:

    os < base < values < vm < compiler < world < net < editor < efuns < driver

Usage: check_links.py OBJECT.o...
       check_links.py --self-test

Each object file's floor is the folder after "src/" in its path.  One run
of `nm` lists every object's symbols; a symbol undefined in a floor is
resolved by the definition the linker takes (a strong one before a weak
one, the lowest floor first).  A resolution from a higher floor is an
error unless EXCEPTIONS lists it.  Prints one line per symbol and floor
pair and exits 1 when there is any.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_includes import RANK  # noqa: E402

# (floor that uses it, floor that defines it, demangled name prefix): why
# the reach upward is allowed for now.  Keep every entry's reason.
EXCEPTIONS = {
}

STRONG = set("TDBRGSCAI")   # defined here, not weak
WEAK = set("WVvwu")
# "path.o:[ address] TYPE symbol" (nm -A; no address for undefined ones)
NM_LINE = re.compile(r"^(.*\.o):\s*(?:[0-9a-fA-F]+\s+)?(\S)\s+(\S+)$")


def floor_of_object(path):
    parts = path.replace(os.sep, "/").split("/")
    for i in range(len(parts) - 1, -1, -1):
        if parts[i] == "src" and i + 1 < len(parts) and parts[i + 1] in RANK:
            return parts[i + 1]
    return None


def parse_nm(lines):
    """nm -A output -> (undefined: {floor: {sym: object}},
    defined: {sym: [(strong, floor)]})."""
    undefined, defined = {}, {}
    for line in lines:
        m = NM_LINE.match(line)
        if not m:
            continue
        obj, kind, sym = m.groups()
        floor = floor_of_object(obj)
        if floor is None:
            continue
        if kind == "U":
            undefined.setdefault(floor, {}).setdefault(sym, obj)
        elif kind in STRONG or kind in WEAK:
            defined.setdefault(sym, []).append((kind in STRONG, floor))
    return undefined, defined


def resolver(defs):
    """The floor whose definition the linker takes."""
    strong = [f for s, f in defs if s]
    pool = strong or [f for _s, f in defs]
    return min(pool, key=lambda f: RANK[f])


def demangle(names):
    if not names:
        return {}
    try:
        out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True,
                             text=True, check=True).stdout.split("\n")
    except (OSError, subprocess.CalledProcessError):
        return {n: n for n in names}
    return dict(zip(names, out))


def excused(user, owner, name):
    for (u, o, prefix), _why in EXCEPTIONS.items():
        if u == user and o == owner and name.startswith(prefix):
            return True
    return False


def check(undefined, defined):
    found = []
    for user, syms in undefined.items():
        for sym, obj in syms.items():
            defs = defined.get(sym)
            if not defs:
                continue   # from a library outside src/
            owner = resolver(defs)
            if RANK[owner] > RANK[user]:
                found.append((user, owner, sym, obj))
    names = demangle([sym for _u, _o, sym, _obj in found])
    problems = []
    for user, owner, sym, obj in sorted(found):
        name = names.get(sym, sym)
        if not excused(user, owner, name):
            problems.append(f"{os.path.basename(obj)}: {user}/ uses {name}, defined in {owner}/")
    return problems


def self_test():
    nm = [
        "x/src/values/object.cpp.o:                 U _Z15destruct_objectP6object",
        "x/src/world/simulate.cpp.o:0000000000000010 T _Z15destruct_objectP6object",
        "x/src/vm/interpret.cpp.o:                  U _Z6stringv",
        "x/src/base/str.cpp.o: 0000000000000000 T _Z6stringv",
        "x/src/vm/efun_table.cpp.o:                 U f_thing",
        "x/src/efuns/strings.cpp.o: 0000000000000000 W f_thing",
        "x/src/world/objects.cpp.o:                 U f_other",
        "x/src/efuns/strings.cpp.o: 0000000000000000 W f_other",
        "x/src/values/a.cpp.o:                      U shared",
        "x/src/efuns/b.cpp.o: 0000000000000000 T shared",
        "x/src/values/c.cpp.o: 0000000000000000 W shared",
        "x/src/vm/d.cpp.o:                          U puts",
    ]
    undefined, defined = parse_nm(nm)
    problems = check(undefined, defined)
    ok = (len(problems) == 4
          and any("vm/ uses f_thing, defined in efuns/" in p for p in problems)
          and any("values/ uses destruct_object(object*), defined in world/" in p for p in problems)
          and any("world/ uses f_other" in p for p in problems)
          and any("values/ uses shared, defined in efuns/" in p for p in problems))
    if not ok:
        print("self-test failed:\n" + "\n".join(problems))
        return 1
    print("self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    objects = argv[1:]
    if not objects:
        print(__doc__)
        return 2
    out = subprocess.run(["nm", "-A"] + objects, capture_output=True, text=True)
    if out.returncode != 0:
        print(out.stderr)
        return 2
    problems = check(*parse_nm(out.stdout.splitlines()))
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} symbols reach a higher floor")
        return 1
    print("no floor needs a symbol of a floor above it")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
