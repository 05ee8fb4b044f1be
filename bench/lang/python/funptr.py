# Calls through function values: to a named function and to a lambda.
from bench_main import main


def step(x):
    return x + 1


def run(n):
    f = step
    g = lambda x: x * 2
    s = 0
    for i in range(n):
        s = (s + f(i) + g(i)) % 1000003
    return s


main(run)
