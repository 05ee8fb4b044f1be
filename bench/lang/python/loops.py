# Nested integer loops with local arithmetic.
from bench_main import main


def run(n):
    s = 0
    for i in range(n):
        for j in range(1000):
            s = (s + i * j + 3) % 1000003
    return s


main(run)
