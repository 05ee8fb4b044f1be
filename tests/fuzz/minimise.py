#!/usr/bin/env python3
"""Shrinks an LPC source that makes lpc_fuzz -f report a fault.

Usage: minimise.py LPC_FUZZ INPUT.c SIGNATURE [OUTPUT.c]

A candidate keeps the fault when the output of `LPC_FUZZ -f candidate`
contains SIGNATURE (for example "LeakSanitizer", "heap-use-after-free" or
a function name from the report).  Removes chunks of lines, then chunks
of characters, while the fault stays; writes the result to OUTPUT.c
(default: INPUT.min.c).
"""
import os
import subprocess
import sys
import tempfile


def keeps_fault(fuzz, text, signature, workdir):
    path = os.path.join(workdir, "candidate.c")
    with open(path, "wb") as f:
        f.write(text)
    try:
        out = subprocess.run([fuzz, "-f", path], cwd=workdir, capture_output=True, timeout=120)
    except subprocess.TimeoutExpired:
        return signature == "timeout"
    return signature.encode() in out.stdout + out.stderr


def shrink(items, test):
    """Classic chunk removal: halves, then ever smaller chunks."""
    n = 2
    while len(items) >= 2:
        chunk = max(1, len(items) // n)
        removed = False
        i = 0
        while i < len(items):
            candidate = items[:i] + items[i + chunk:]
            if candidate and test(candidate):
                items = candidate
                removed = True
            else:
                i += chunk
        if not removed:
            if chunk == 1:
                break
            n = min(len(items), n * 2)
    return items


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    fuzz, src, signature = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    out = sys.argv[4] if len(sys.argv) > 4 else os.path.splitext(src)[0] + ".min.c"
    with open(src, "rb") as f:
        text = f.read()
    with tempfile.TemporaryDirectory() as workdir:
        if not keeps_fault(fuzz, text, signature, workdir):
            print("the input does not show the signature")
            return 1
        lines = text.splitlines(keepends=True)
        lines = shrink(lines, lambda ls: keeps_fault(fuzz, b"".join(ls), signature, workdir))
        chars = [bytes([c]) for c in b"".join(lines)]
        chars = shrink(chars, lambda cs: keeps_fault(fuzz, b"".join(cs), signature, workdir))
        result = b"".join(chars)
    with open(out, "wb") as f:
        f.write(result)
    print(result.decode("latin-1"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
