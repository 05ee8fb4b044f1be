# sorted() three ways, as the LPC program uses sort_array: numbers
# descending, numbers with a comparison function, strings.
from functools import cmp_to_key

from bench_main import main

seed = 1


def next_random():
    global seed
    seed = (seed * 75 + 74) % 65537
    return seed


def run(n):
    global seed
    size = 2000
    data = [0] * size
    words = [""] * 500
    check = 0
    seed = 1
    by_difference = cmp_to_key(lambda x, y: x - y)
    for k in range(n):
        for i in range(size):
            data[i] = next_random()
        for i in range(500):
            words[i] = "w" + str(next_random())
        down = sorted(data, reverse=True)
        up = sorted(data, key=by_difference)
        w = sorted(words)
        check = (check + down[0] + down[size // 3] + up[size // 2] + up[size - 1] +
                 len(w[0]) + len(w[499]) + ord(w[250][1])) % 1000003
    return check


main(run)
