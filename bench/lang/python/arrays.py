# Array (list) building by appending and from literals, indexing and
# element assignment.
from bench_main import main


def run(n):
    s = 0
    for k in range(n):
        a = []
        b = [k, k + 1, k + 2, k + 3]
        for i in range(64):
            a.append((i * k) % 100)
        for j in range(64):
            a[j] = a[j] + b[j % 4]
        for j in range(64):
            s += a[j]
        s %= 1000003
    return s


main(run)
