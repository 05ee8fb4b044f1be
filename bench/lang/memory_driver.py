"""Memory per item inside the real driver: python3 memory_driver.py DRIVER CONFIG

Boots the driver on the benchmark world twice per kind of item, with the
flag "memory KIND 0" and "memory KIND COUNT", reads the peak resident size
(VmHWM) of the driver process while it runs, and prints
"KIND<TAB>COUNT<TAB>BYTES PER ITEM".  Peak resident size counts whole
pages and includes the allocator's overhead, so it is what the operator
pays; COUNT is large enough that page rounding does not matter.
"""
import os
import subprocess
import sys
import time

KINDS = [("object", 100000, "clone_object of a small object (3 globals)"),
         ("array", 1000000, "numbers in arrays of 10000"),
         ("mapping_int", 190000, "number keys to numbers"),
         ("mapping_str", 190000, "string keys \"keyN\", the key strings included")]


def peak(driver, config, kind, count):
    proc = subprocess.Popen([driver, config, "-N", "-fmemory %s %d" % (kind, count)],
                            cwd=os.path.dirname(config), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    hwm = 0
    deadline = time.time() + 120
    while proc.poll() is None and time.time() < deadline:
        try:
            with open("/proc/%d/status" % proc.pid) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        hwm = max(hwm, int(line.split()[1]) * 1024)
        except OSError:
            pass
        time.sleep(0.02)
    if proc.poll() is None:
        proc.kill()
    err = proc.communicate()[1]
    ok = "BENCH memory %s ok" % kind in err
    return hwm, ok, err


def main():
    driver, config = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    for kind, count, what in KINDS:
        base, ok0, _ = peak(driver, config, kind, 0)
        full, ok1, err = peak(driver, config, kind, count)
        if not (ok0 and ok1):
            lines = [l for l in err.splitlines() if "BENCH" in l]
            print("%s\t%d\tFAIL\t%s" % (kind, count, lines[-1] if lines else "no result"))
            continue
        print("%s\t%d\t%.1f\t(%s)" % (kind, count, (full - base) / count, what))


main()
