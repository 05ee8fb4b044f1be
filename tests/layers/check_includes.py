#!/usr/bin/env python3
"""Fails when a source file includes a header from a floor above its own.

src/ is built in floors; each folder may include headers of its own floor
and of the floors below it, never of a floor above:

    os < base < values < vm < compiler < world < net < editor < efuns < driver

Usage: check_includes.py SRC_DIR
       check_includes.py --self-test

Every `#include "floor/..."` of every file under SRC_DIR is checked.  An
include that names no floor (a generated header such as grammar.tab.h) is
looked up in GENERATED.  A folder that is not a floor is itself an error,
so a new folder has to be given its place here.  Prints one line per
offending include and exits 1 when there is any.
"""
import os
import re
import sys

FLOORS = ["os", "base", "values", "vm", "compiler", "world", "net",
          "editor", "efuns", "driver"]
RANK = {name: i for i, name in enumerate(FLOORS)}

# Headers generated into the build tree, and the floor that owns each.
GENERATED = {"grammar.tab.h": "compiler"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def floor_of_include(path):
    head = path.split("/", 1)[0]
    if "/" in path and head in RANK:
        return head
    return GENERATED.get(path)


def check(src):
    problems = []
    for root, _dirs, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".def", ".y")):
                continue
            full = os.path.join(root, name)
            rel = os.path.relpath(full, src)
            floor = rel.split(os.sep, 1)[0]
            if floor not in RANK:
                problems.append(f"{rel}: folder '{floor}' is not a floor")
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for m in INCLUDE.finditer(text):
                target = m.group(1)
                line = text.count("\n", 0, m.start()) + 1
                tfloor = floor_of_include(target)
                if tfloor is None:
                    problems.append(f"{rel}:{line}: \"{target}\" names no floor")
                elif RANK[tfloor] > RANK[floor]:
                    problems.append(f"{rel}:{line}: {floor}/ includes "
                                    f"\"{target}\" from {tfloor}/, a floor above")
    return problems


def self_test():
    import tempfile
    cases = [
        ("values/a.cpp", '#include "base/fatal.h"\n#include "values/b.h"\n', 0),
        ("values/a.cpp", '#include "vm/error.h"\n', 1),
        ("base/a.cpp", '#include "driver/startup.h"\n', 1),
        ("compiler/a.cpp", '#include "grammar.tab.h"\n', 0),
        ("compiler/a.cpp", '#include "nowhere.h"\n', 1),
        ("shims/a.h", '#include "os/file.h"\n', 1),
        ("driver/a.cpp", '  #  include "efuns/b.h"\n#include <vector>\n', 0),
    ]
    ok = True
    for rel, text, want in cases:
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, os.path.dirname(rel)))
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
            got = len(check(root))
        good = got == want
        print(("ok   " if good else "FAIL ") + f"{rel}: {text.strip()!r} -> {got} problem(s)")
        ok = ok and good
    return 0 if ok else 1


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    problems = check(argv[1])
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the floors")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
