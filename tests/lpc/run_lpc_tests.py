#!/usr/bin/env python3
"""Boots the real driver on the test world and runs LPC test files.

Usage: run_lpc_tests.py [--binaries] DRIVER MUDLIB FILE.c...

FILE is relative to MUDLIB (the tests/mudlib folder).  For each file the
mudlib is copied to a scratch directory and one driver is started on it,
with the virtual clock (every backend turn is one second) and one -f flag
per test function: every function defined at the start of a line whose
name begins with "test".  The master object calls them in order and logs
"PASS file:function" or "FAIL file:function: reason" lines.

A file with lines "// expect-load-error: TEXT" is instead expected to fail
to load, with every TEXT somewhere in the driver's output.  A compile
message is best marked on the line that causes it: "// error-here: TEXT"
at the end of line N expects the load to fail with "/FILE line N: TEXT"
in the output, and "// warning-here: TEXT" expects the output
"/FILE line N: Warning: TEXT" (the file may load).  Lines are counted
at newlines, as the compiler counts them.

A file with a line "// boot-master: PATH" boots the driver with that master
file instead and runs no tests: its lines "// expect-boot-output: TEXT"
must all appear in the output and "// expect-boot-status: N" gives the
exit status.

A test that raises an error fails with it: the master reports
"ESCAPED file:function: error", with the error's newlines written "\\n".
"// expect-error: FUNCTION: TEXT" says that test FUNCTION must end with
exactly the error TEXT ("\\n" for a newline).

In any file, "// driver-flags: FLAGS" adds command-line flags (split at
blanks), "// driver-env: NAME=VALUE" sets an environment variable of the
driver and "// driver-env: NAME" removes one, every "// expect-output: TEXT" must appear in the output and no
"// expect-no-output: TEXT" may.  "expect-compile-error", "expect-warning"
and "expect-no-message" are other names of "expect-load-error",
"expect-output" and "expect-no-output" (compile messages reach the output
through the master's log_error).

Scratch-copy fixtures: "// scratch-symlink: LINK TARGET" makes LINK (in
the copy) a symbolic link to TARGET, a path relative to the folder that
holds the copy (so outside the mudlib); "// scratch-tmpfs: DIR SIZE"
mounts a tmpfs of SIZE at DIR and puts a file ".mounted" in it, or prints
"SKIP" with the reason when mounting is not possible here;
"// scratch-unreadable: DIR" takes every permission from DIR, and when
the run has root rights (permissions do not bind) prints "SKIP" and
leaves a file DIR.root beside it.

With --binaries every file saves its binary (the global include file
gains "#pragma save_binary") and runs twice: the second run starts from a
fresh copy with the saved binaries and must give the same test results
(its output directives are not checked: no compile messages are printed
for a program loaded from its binary), and the file's own binary must not
have been rejected.

The runner prints one line per test and "N passed, N failed"; the exit
status is 0 only when every test passed.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

TIME_LIMIT = 60  # seconds of real time per file; a run normally takes well under one
DEF_RE = re.compile(r"^(?:[A-Za-z_]+\s+)*\**\s*(test\w*)\s*\(")
EXPECT_RE = re.compile(r"//\s*expect-(?:load|compile)-error:\s*(.*\S)")
MARK_RE = re.compile(r"//\s*(error|warning)-here:\s*(.*\S)")
DIRECTIVE_RE = re.compile(r"//\s*(scratch-symlink|scratch-tmpfs|scratch-unreadable|boot-master|expect-boot-output|expect-boot-status|driver-flags|driver-env|expect-output|expect-warning|expect-no-output|expect-no-message|expect-error):\s*(.*\S)")


def scan(path):
    """The file's test functions, expected load errors and directives.  The
    line markers come as boot["error-here"] and boot["warning-here"], lists
    of (line number, text)."""
    tests, expects, boot = [], [], {}
    with open(path, encoding="utf-8", errors="replace", newline="") as f:
        for number, line in enumerate(f.read().split("\n"), 1):
            mark = MARK_RE.search(line)
            if mark:
                boot.setdefault(mark.group(1) + "-here", []).append((number, mark.group(2)))
            d = DIRECTIVE_RE.search(line)
            if d:
                boot.setdefault(d.group(1), []).append(d.group(2))
            m = DEF_RE.match(line)
            if m and not line.rstrip().endswith(";") and m.group(1) not in tests:
                tests.append(m.group(1))
            e = EXPECT_RE.search(line)
            if e:
                expects.append(e.group(1))
    return tests, expects, boot


def prepare_scratch(lib, scratch, name, boot):
    """Makes the fixtures of the scratch-* directives; returns the mounts."""
    mounts = []
    for entry in boot.get("scratch-symlink", []):
        link, target = entry.split()
        os.symlink(os.path.join(scratch, target), os.path.join(lib, link))
    for entry in boot.get("scratch-tmpfs", []):
        where, size = entry.split()
        path = os.path.join(lib, where)
        os.makedirs(path, exist_ok=True)
        try:
            proc = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", path],
                                  capture_output=True)
            why = proc.stderr.decode("utf-8", "replace").strip() or "mount failed"
            ok = proc.returncode == 0
        except OSError as ex:
            ok, why = False, str(ex)
        if ok:
            mounts.append(path)
            open(os.path.join(path, ".mounted"), "w").close()
        else:
            print("SKIP %s: no tmpfs at %s (%s)" % (name, where, why))
    for where in boot.get("scratch-unreadable", []):
        path = os.path.join(lib, where)
        os.makedirs(path, exist_ok=True)
        os.chmod(path, 0)
        if os.geteuid() == 0:
            print("SKIP %s: %s stays readable with root rights" % (name, where))
            open(path + ".root", "w").close()
    return mounts


def run_file(driver, mudlib, rel, prepare=None, after=None, outputs=True, ignore=None):
    """Runs one file.  prepare(lib, cfg_path) runs before the driver starts
    and after(lib) once it has ended; without outputs the output directives
    are not checked (a run from saved binaries prints no compile messages);
    the text `ignore` is taken out of the output before it is checked.
    """
    tests, expects, boot = scan(os.path.join(mudlib, rel))
    name = "/" + rel
    for number, text in boot.get("error-here", []):
        expects.append("%s line %d: %s" % (name, number, text))
    for number, text in boot.get("warning-here", []):
        boot.setdefault("expect-warning", []).append("%s line %d: Warning: %s" % (name, number, text))
    results = []
    with tempfile.TemporaryDirectory(prefix="lpc_world_") as scratch:
        lib = os.path.join(scratch, "lib")
        shutil.copytree(mudlib, lib)
        mounts = prepare_scratch(lib, scratch, name, boot)
        cfg_path = os.path.join(scratch, "test.cfg")
        with open(os.path.join(mudlib, "config.test"), encoding="utf-8") as f:
            cfg = f.read().replace("@MUDLIB@", lib)
        if "boot-master" in boot:
            cfg = re.sub(r"(?m)^master file : .*$", "master file : " + boot["boot-master"][0], cfg)
        with open(cfg_path, "w", encoding="utf-8") as f:
            f.write(cfg)
        if "boot-master" in boot:
            flags = []
        elif expects:
            flags = ["-f%s #load" % name]
        else:
            flags = ["-f%s %s" % (name, t) for t in tests]
        if not flags and "boot-master" not in boot:
            return [(False, name, "has no test functions")], ""
        for extra in boot.get("driver-flags", []):
            flags = extra.split() + flags
        if prepare:
            prepare(lib, cfg_path)
        env = dict(os.environ, LPC_VIRTUAL_CLOCK="1")
        for setting in boot.get("driver-env", []):
            key, eq, value = setting.partition("=")
            if eq:
                env[key] = value
            else:
                env.pop(key, None)
        try:
            proc = subprocess.run([driver, cfg_path, "-N"] + flags, cwd=scratch, env=env,
                                  stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=TIME_LIMIT)
            out = proc.stdout.decode("utf-8", "replace") + proc.stderr.decode("utf-8", "replace")
            status = proc.returncode
        except subprocess.TimeoutExpired as ex:
            out = ((ex.stdout or b"") + (ex.stderr or b"")).decode("utf-8", "replace")
            status = "timeout"
        finally:
            for m in mounts:
                subprocess.run(["umount", m], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for d in boot.get("scratch-unreadable", []):
                os.chmod(os.path.join(lib, d), 0o755)
        if after:
            after(lib)
        if ignore:
            out = out.replace(ignore, "")
    seen = {}
    escaped = {}
    master_failures = 0
    for line in out.splitlines():
        line = line.lstrip("]")
        if line.startswith("ESCAPED "):
            key, _, why = line[8:].partition(": ")
            escaped[key.strip()] = why
            master_failures += 1
        elif line.startswith("FAIL "):
            master_failures += 1
        if line.startswith("PASS "):
            seen[line[5:].strip()] = (True, "")
        elif line.startswith("FAIL "):
            key, _, why = line[5:].partition(": ")
            seen[key.strip()] = (False, why)
    if not outputs:
        boot = dict((k, v) for k, v in boot.items() if not k.startswith("expect-") or k == "expect-error")
    for e in boot.get("expect-output", []) + boot.get("expect-warning", []):
        results.append((e in out, "%s output \"%s\"" % (name, e), "not in the output"))
    for e in boot.get("expect-no-output", []) + boot.get("expect-no-message", []):
        results.append((e not in out, "%s no output \"%s\"" % (name, e), "in the output"))
    if "boot-master" in boot:
        want = boot.get("expect-boot-status", ["0"])[0]
        results.append((str(status) == want, "%s exit status" % name, "was %s, wanted %s" % (status, want)))
        for e in boot.get("expect-boot-output", []):
            results.append((e in out, "%s output \"%s\"" % (name, e), "not in the output"))
    elif expects:
        loaded_fail = ("LOADFAIL " + name) in out
        if not loaded_fail:
            results.append((False, name, "loaded, but a load error was expected"))
        for e in expects:
            results.append((e in out, "%s error \"%s\"" % (name, e), "not in the output"))
        if "DONE " not in out or status != 0:
            results.append((False, name, "the run did not end well (driver status %s)" % status))
    else:
        want_errors = {}
        for e in boot.get("expect-error", []):
            fn, _, text = e.partition(": ")
            want_errors[fn.strip()] = text
        for t in tests:
            key = "%s:%s" % (name, t)
            if t in want_errors:
                got = escaped.get(key)
                ok = got == want_errors[t]
                why = "error %r, wanted %r" % (got, want_errors[t])
                if key in seen:
                    why = "completed: " + (seen[key][1] or "passed")
                results.append((ok, key, why))
                continue
            ok, why = seen.get(key, (False, "no result (driver status %s)" % status))
            if key in escaped:
                ok, why = False, "error escaped: " + escaped[key]
            results.append((ok, key, why))
        if "DONE " not in out:
            results.append((False, name, "the run did not finish (driver status %s)" % status))
        elif status != (1 if master_failures else 0):
            results.append((False, name, "driver exit status %s" % status))
    return results, out


BINARIES_DIR = "binaries"   # the "save binaries directory" of config.test


def enable_binaries(mudlib, lib, cfg_path):
    """Makes every file of the scratch world save its binary: the global
    include file gains the pragma.  The include file and the configuration
    keep fixed times, so that both runs of a file see the same ones."""
    globals_h = os.path.join(lib, "include", "globals.h")
    with open(globals_h, "a", encoding="utf-8") as f:
        f.write("\n#pragma save_binary\n")
    fixed = os.stat(os.path.join(mudlib, "config.test")).st_mtime_ns
    os.utime(globals_h, ns=(fixed, fixed))
    os.utime(cfg_path, ns=(fixed, fixed))
    os.makedirs(os.path.join(lib, BINARIES_DIR), exist_ok=True)


def saved_binaries(lib):
    """The saved binaries below lib: relative path -> modification time."""
    found = {}
    top = os.path.join(lib, BINARIES_DIR)
    for root, _, files in os.walk(top):
        for name in files:
            if name.endswith(".b"):
                path = os.path.join(root, name)
                found[os.path.relpath(path, lib)] = os.stat(path).st_mtime_ns
    return found


def run_file_with_binaries(driver, mudlib, rel):
    """Runs a file twice with saved binaries on: the first run compiles and
    saves, the second starts from a fresh copy holding those binaries and
    must give the same results.  The file's own binary must be used then."""
    store = tempfile.mkdtemp(prefix="lpc_binaries_")
    try:
        def keep(lib):
            for path in saved_binaries(lib):
                dest = os.path.join(store, path)
                os.makedirs(os.path.dirname(dest), exist_ok=True)
                shutil.copy2(os.path.join(lib, path), dest)

        # The -c progress of a compilation that saves its binary has the
        # saving message in the middle.
        first, out1 = run_file(driver, mudlib, rel, lambda lib, cfg: enable_binaries(mudlib, lib, cfg), keep,
                               ignore="saving binary ...  ")
        if "boot-master" in scan(os.path.join(mudlib, rel))[2]:
            return first, out1
        own = os.path.join(BINARIES_DIR, rel[:-1] + "b")
        before = {}

        def restore(lib, cfg):
            enable_binaries(mudlib, lib, cfg)
            shutil.copytree(store, lib, dirs_exist_ok=True)
            before.update(saved_binaries(lib))

        used = {}

        def check(lib):
            after = saved_binaries(lib)
            used["ok"] = own not in before or after.get(own) == before[own]

        second, out2 = run_file(driver, mudlib, rel, restore, check, outputs=False)
        results = first + [(ok, "[from binaries] " + what, why) for ok, what, why in second]
        results.append((used.get("ok", False), "[from binaries] /%s used its binary" % rel,
                        "the binary was rejected and written again"))
        return results, out1 + "\n---- second run ----\n" + out2
    finally:
        shutil.rmtree(store, ignore_errors=True)


def main(argv):
    binaries = len(argv) > 1 and argv[1] == "--binaries"
    if binaries:
        argv = argv[:1] + argv[2:]
    if len(argv) < 4:
        print(__doc__)
        return 2
    driver, mudlib = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    passed = failed = 0
    if binaries:
        import concurrent.futures
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            runs = list(pool.map(lambda rel: run_file_with_binaries(driver, mudlib, rel), argv[3:]))
    else:
        runs = (run_file(driver, mudlib, rel) for rel in argv[3:])
    for results, out in runs:
        bad = False
        for ok, what, why in results:
            if ok:
                passed += 1
                print("PASS " + what)
            else:
                failed += 1
                bad = True
                print("FAIL %s: %s" % (what, why))
        if bad:
            print("---- driver output ----")
            print(out)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
