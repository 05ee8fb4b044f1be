# Quicksort and linear search written out by hand over a list of
# pseudo-random numbers.
from bench_main import main

seed = 1


def next_random():
    global seed
    seed = (seed * 75 + 74) % 65537
    return seed


def quicksort(a, lo, hi):
    while lo < hi:
        p = a[(lo + hi) // 2]
        i = lo
        j = hi
        while i <= j:
            while a[i] < p:
                i += 1
            while a[j] > p:
                j -= 1
            if i <= j:
                t = a[i]
                a[i] = a[j]
                a[j] = t
                i += 1
                j -= 1
        if j - lo < hi - i:
            quicksort(a, lo, j)
            lo = i
        else:
            quicksort(a, i, hi)
            hi = j


def find(a, size, x):
    for i in range(size):
        if a[i] == x:
            return i
    return -1


def run(n):
    global seed
    size = 2000
    a = [0] * size
    check = 0
    seed = 1
    for k in range(n):
        for i in range(size):
            a[i] = next_random()
        quicksort(a, 0, size - 1)
        for i in range(1, size):
            if a[i - 1] > a[i]:
                return "not sorted"
        check = (check + a[0] + a[size // 2] + a[size - 1]) % 1000003
        for t in range(20):
            check = (check + find(a, size, a[(t * 97) % size]) + find(a, size, -t)) % 1000003
    return check


main(run)
