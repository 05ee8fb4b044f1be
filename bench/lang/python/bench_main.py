"""Shared entry of the Python benchmarks: python3 NAME.py N REPS.

Times run(n) REPS times inside the process and prints the best time in
seconds and the result, separated by a tab.
"""
import sys
import time


def main(run):
    n = int(sys.argv[1])
    reps = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    best = None
    result = None
    for _ in range(reps):
        t0 = time.perf_counter()
        result = run(n)
        t1 = time.perf_counter()
        if best is None or t1 - t0 < best:
            best = t1 - t0
    if isinstance(result, float):
        result = "%.6f" % result
    print("%.4f\t%s" % (best, result))
