# Float arithmetic: midpoint integration of 4 / (1 + x * x) over [0, 1],
# repeated n times; the result is the mean, close to pi.
from bench_main import main


def run(n):
    total = 0.0
    for r in range(n):
        h = 1.0 / 1000
        s = 0.0
        for i in range(1000):
            x = (i + 0.5) * h
            s += 4.0 / (1.0 + x * x)
        total += s * h
    return total / n


main(run)
