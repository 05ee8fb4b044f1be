#!/usr/bin/env python3
"""Saved program binaries across restarts of the driver.

Usage: restart_test.py DRIVER MUDLIB

Each case copies the test world to a scratch directory and starts the
driver on it several times with -c (compile progress in the output) and
the probe /binaries/lib/probe.c, which loads the programs of
/binaries/lib and prints "VALUE name value" for each.  Between the runs a
case changes what a binary depends on and checks the reason the loader
gives for not using it, and that the programs still give the right values.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

EXPECTED = {
    "child": "106x",
    "thing": "42",
    "switcher": "APZzeroemptyM?Ad,neg,neg,0,7,d,teens,teens,teens,d,k,-abc-e-",
    "refused": "refused",
    "parent": "0",
}
PROGRAMS = ("child", "parent", "thing", "switcher")


class World:
    def __init__(self, driver, mudlib):
        self.dir = tempfile.mkdtemp(prefix="lpc_restart_")
        self.lib = os.path.join(self.dir, "lib")
        shutil.copytree(mudlib, self.lib)
        self.cfg = os.path.join(self.dir, "test.cfg")
        with open(os.path.join(mudlib, "config.test"), encoding="utf-8") as f:
            text = f.read().replace("@MUDLIB@", self.lib)
        with open(self.cfg, "w", encoding="utf-8") as f:
            f.write(text)
        self.driver = driver

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run(self, *flags, driver=None, test="test_show"):
        cmd = [driver or self.driver, self.cfg, "-N", "-c"] + list(flags)
        cmd.append("-f/binaries/lib/probe.c " + test)
        proc = subprocess.run(cmd, cwd=self.dir, env=dict(os.environ, LPC_VIRTUAL_CLOCK="1"),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        out = proc.stdout.decode("utf-8", "replace") + proc.stderr.decode("utf-8", "replace")
        values = dict(m.groups() for m in re.finditer(r"(?m)^VALUE (\w+) (.*)$", out))
        return out, values

    def path(self, rel):
        return os.path.join(self.lib, rel)

    def binary(self, name):
        return self.path("binaries/binaries/lib/%s.b" % name)

    def edit(self, rel, old, new):
        path = self.path(rel)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        assert old in text, (rel, old)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new))

    def newer(self, path, seconds=10):
        """Moves the file's time some seconds past now."""
        st = os.stat(path)
        later = max(st.st_mtime_ns, time.time_ns()) + seconds * 10**9
        os.utime(path, ns=(st.st_atime_ns, later))


def loaded(name, result="done."):
    return " loading binary binaries/lib/%s.c ... %s" % (name, result)


class Case:
    def __init__(self, name):
        self.name = name
        self.failures = []
        self.outputs = []

    def check(self, ok, what):
        if not ok:
            self.failures.append(what)

    def has(self, out, text):
        self.check(text in out, "output lacks %r" % text)

    def values(self, values, **changed):
        want = dict(EXPECTED, **changed)
        for k, v in want.items():
            self.check(values.get(k) == v, "%s is %r, wanted %r" % (k, values.get(k), v))


def case_second_run_loads_every_binary(w, c):
    out, v = w.run()
    c.values(v)
    for p in PROGRAMS:
        c.check(os.path.exists(w.binary(p)), "no binary of %s" % p)
    c.check(not os.path.exists(w.binary("refused")), "refused.c was saved")
    c.check(not os.path.exists(w.binary("child") + ".tmp"), "a temporary file was left")
    out, v = w.run()
    c.values(v)
    # The child comes first and finds its parent not loaded: the parent is
    # loaded (from its binary) and the child's binary taken after it.
    c.has(out, loaded("child", "missing inherited prog.") + "\n" + loaded("parent") + "\n" + loaded("child"))
    for p in ("thing", "switcher"):
        c.has(out, loaded(p))
    c.has(out, "compiling /binaries/lib/refused.c")
    return out


# One change between two runs and what it does: (name, change, flags of
# the second run, rejected program, reason, values that change).  After a
# rejection the program is compiled and saved again, so a third run with
# the same flags takes the new binary, except where the change left a file
# dated in the future (marked "stays"): that one stays newer.
def copy_driver(w):
    w.own_driver = os.path.join(w.dir, "driver")
    shutil.copy2(w.driver, w.own_driver)


REJECTIONS = [
    ("edited_source", lambda w: w.edit("binaries/lib/thing.c", "return THING;", "return THING + 1;"), [],
     "thing", "out of date (source file newer).\n", {"thing": "43"}),
    ("touched_include", lambda w: w.edit("binaries/lib/thing.h", "42", "7"), [],
     "thing", "out of date (include file newer).\n", {"thing": "7"}),
    ("inherited_source_newer", lambda w: w.edit("binaries/lib/parent.c", "counter = 5", "counter = 6"), [],
     "child", "out of date (inherited source newer).\n", {"child": "107x"}),
    ("inherited_binary_newer", lambda w: w.newer(w.binary("parent")), [],
     "child", "out of date (inherited source newer).\n", {"stays": True}),
    ("simul_efun_newer", lambda w: w.newer(w.path("secure/simul_efun.c")), [],
     "thing", "out of date (simul_efun newer).\n", {"stays": True}),
    ("changed_define", None, ["-DEXTRA_OPTION"], "switcher", "out of date. (config file changed)\n", {}),
    ("changed_mudlib_flag", None, ["-m@LIB@"], "thing", "out of date. (config file changed)\n", {}),
    ("edited_configuration", lambda w: w.newer(w.cfg), [],
     "switcher", "out of date. (config file changed)\n", {}),
    ("rebuilt_driver", lambda w: w.newer(w.own_driver), [], "thing", "out of date. (driver changed)\n", {}),
    ("wrong_name_inside", lambda w: (shutil.copy2(w.binary("thing"), w.binary("switcher")),
                                     w.newer(w.binary("switcher"))), [],
     "switcher", "binary name inconsistent with file.\n", {}),
]


def rejection_case(change, flags, program, reason, changed):
    def run_case(w, c):
        copy_driver(w)
        w.run(driver=w.own_driver)
        if change:
            change(w)
        args = [f.replace("@LIB@", w.lib) for f in flags]
        values = dict(changed)
        stays = values.pop("stays", False)
        for result in (reason,) if stays else (reason, "done."):
            out, v = w.run(*args, driver=w.own_driver)
            c.has(out, loaded(program, result))
            c.values(v, **values)
    return run_case


def case_inherited_program_without_binary(w, c):
    # The parent stops saving its binary (its time kept as it was): the
    # child's binary does not depend on a parent binary that does not exist.
    w.run()
    parent = w.path("binaries/lib/parent.c")
    st = os.stat(parent)
    w.edit("binaries/lib/parent.c", "#pragma save_binary\n", "")
    os.utime(parent, ns=(st.st_atime_ns, st.st_mtime_ns))
    os.remove(w.binary("parent"))
    out, v = w.run()
    c.has(out, loaded("child", "missing inherited prog.") + "\n compiling /binaries/lib/parent.c ... done\n" +
          loaded("child"))
    c.values(v)
    c.check(not os.path.exists(w.binary("parent")), "the parent was saved")


def case_damaged_binaries(w, c):
    w.run()
    with open(w.binary("child"), "r+b") as f:
        f.truncate(os.path.getsize(w.binary("child")) // 2)
    with open(w.binary("switcher"), "r+b") as f:
        f.seek(60)
        byte = f.read(1)
        f.seek(60)
        f.write(bytes([byte[0] ^ 0x55]))
    with open(w.binary("thing"), "wb") as f:
        f.write(b"MUDB")
    out, v = w.run()
    for p in ("child", "switcher", "thing"):
        c.check(re.search(re.escape(" loading binary binaries/lib/%s.c ... out of date" % p), out),
                "%s: no out-of-date message" % p)
    c.values(v)


def case_string_too_long(w, c):
    with open(w.path("binaries/lib/bigstr.c"), "w", encoding="utf-8") as f:
        f.write("#pragma save_binary\nstring big() { return \"\"\n")
        for _ in range(70):
            f.write("  + \"%s\"\n" % ("x" * 1000))
        f.write("; }\n")
    out, v = w.run(test="test_too_long")
    c.has(out, "ERROR *String too long for save_binary.\n")
    c.check(not os.path.exists(w.binary("bigstr")), "a binary of bigstr was left")
    c.check(v.get("thing") == "42", "the next compilation failed")


CASES = [(name[5:], fn) for name, fn in sorted(globals().items()) if name.startswith("case_")]
CASES += [(r[0], rejection_case(*r[1:])) for r in REJECTIONS]


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    driver, mudlib = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    failed = 0
    for name, fn in CASES:
        w = World(driver, mudlib)
        c = Case(name)
        try:
            fn(w, c)
        except Exception as ex:   # a broken case is a failure, not a crash of the runner
            c.failures.append("raised %r" % ex)
        finally:
            w.close()
        if c.failures:
            failed += 1
            print("FAIL %s: %s" % (name, "; ".join(c.failures)))
        else:
            print("PASS %s" % name)
    print("%d passed, %d failed" % (len(CASES) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
