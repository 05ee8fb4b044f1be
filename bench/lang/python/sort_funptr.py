# Quicksort written out by hand, comparing through a function value, over
# a list of pseudo-random numbers.
from bench_main import main

seed = 1


def next_random():
    global seed
    seed = (seed * 75 + 74) % 65537
    return seed


def compare(a, b):
    return a - b


def quicksort(a, lo, hi, cmp):
    while lo < hi:
        p = a[(lo + hi) // 2]
        i, j = lo, hi
        while i <= j:
            while cmp(a[i], p) < 0:
                i += 1
            while cmp(a[j], p) > 0:
                j -= 1
            if i <= j:
                a[i], a[j] = a[j], a[i]
                i += 1
                j -= 1
        if j - lo < hi - i:
            quicksort(a, lo, j, cmp)
            lo = i
        else:
            quicksort(a, i, hi, cmp)
            hi = j


def run(n):
    global seed
    size = 2000
    a = [0] * size
    check = 0
    seed = 1
    for k in range(n):
        for i in range(size):
            a[i] = next_random()
        quicksort(a, 0, size - 1, compare)
        for i in range(1, size):
            if a[i - 1] > a[i]:
                return "not sorted"
        check = (check + a[0] + a[size // 2] + a[size - 1]) % 1000003
    return check


main(run)
