#!/usr/bin/env python3
"""Checks the runner's line markers: "// error-here: TEXT" passes only when
the compiler reports TEXT on that very line, and "// warning-here: TEXT"
likewise for a warning.

Usage: line_markers_test.py DRIVER MUDLIB
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_lpc_tests  # noqa: E402

CASES = [  # (source, whether the runner must pass it)
    ("int f() {\n    return nowhere();  // error-here: Undefined function nowhere\n}\n", True),
    ("int f() {  // error-here: Undefined function nowhere\n    return nowhere();\n}\n", False),
    ("int f() {\n    return nowhere();  // error-here: Undefined function elsewhere\n}\n", False),
    # An unused local is reported where its function ends.
    ("#pragma warnings\nint test_a() {\n    int unused;\n    return 1;\n"
     "}  // warning-here: Unused local variable 'unused'\n", True),
    ("#pragma warnings\nint test_a() {\n    int unused;  // warning-here: Unused local variable 'unused'\n"
     "    return 1;\n}\n", False),
]


def main(argv):
    driver, mudlib = os.path.abspath(argv[1]), argv[2]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="lpc_markers_") as tmp:
        lib = os.path.join(tmp, "lib")
        shutil.copytree(mudlib, lib)
        for i, (source, want) in enumerate(CASES):
            rel = "marker_case%d.c" % i
            with open(os.path.join(lib, rel), "w", encoding="utf-8") as f:
                f.write(source)
            results, out = run_lpc_tests.run_file(driver, lib, rel)
            passed = bool(results) and all(ok for ok, _, _ in results)
            if passed != want:
                failures += 1
                print("FAIL case %d: runner %s, wanted %s\n%s" % (i, "passed" if passed else "failed",
                                                                "pass" if want else "failure", out))
            else:
                print("PASS case %d" % i)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
