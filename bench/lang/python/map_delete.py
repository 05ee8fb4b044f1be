# Dictionary insert and delete.
from bench_main import main


def run(n):
    keys = ["k" + str(i) for i in range(1000)]
    m = {}
    s = 0
    for k in range(n):
        for i in range(1000):
            m[keys[i]] = i
        s += len(m)
        for i in range(0, 1000, 2):
            del m[keys[i]]
        s += len(m)
        for i in range(1, 1000, 2):
            del m[keys[i]]
        s = (s + len(m)) % 1000003
    return s


main(run)
