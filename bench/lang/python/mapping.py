# Dictionary insert and lookup with string and integer keys, lookups of
# missing keys, and a walk over all pairs.
from bench_main import main


def run(n):
    keys = ["k" + str(i) for i in range(1000)]
    s = 0
    for k in range(n):
        m = {}
        mi = {}
        for i in range(1000):
            m[keys[i]] = i + k
            mi[i * 7] = i
        for i in range(1000):
            s += m.get(keys[i], 0) + mi.get(i * 7, 0) + mi.get(i * 7 + 1, 0)
        for key, v in m.items():
            s += v
        s %= 1000003
    return s


main(run)
