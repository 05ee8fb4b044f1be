# Recursive Fibonacci: calls, returns and integer arithmetic.
from bench_main import main


def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)


def run(n):
    return fib(n)


main(run)
