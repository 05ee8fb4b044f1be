# sorted() and list.index over pseudo-random numbers.
from bench_main import main

seed = 1


def next_random():
    global seed
    seed = (seed * 75 + 74) % 65537
    return seed


def member(a, x):
    try:
        return a.index(x)
    except ValueError:
        return -1


def run(n):
    global seed
    size = 2000
    data = [0] * size
    check = 0
    seed = 1
    for k in range(n):
        for i in range(size):
            data[i] = next_random()
        a = sorted(data)
        check = (check + a[0] + a[size // 2] + a[size - 1]) % 1000003
        for t in range(20):
            check = (check + member(a, a[(t * 97) % size]) + member(a, -t)) % 1000003
    return check


main(run)
