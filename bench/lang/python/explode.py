# str.split, str.join and len over lines of twenty words.
from bench_main import main

words = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"]


def run(n):
    lines = []
    check = 0
    for k in range(8):
        s = words[k]
        for i in range(1, 20):
            s += " " + words[(i + k) % 8]
        lines.append(s)
    for k in range(n):
        parts = lines[k % 8].split(" ")
        r = ",".join(parts)
        check = (check + len(parts) + len(r) + ord(r[k % 10])) % 1000003
    return check


main(run)
