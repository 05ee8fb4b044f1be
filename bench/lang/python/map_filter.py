# map and filter with lambdas over a list, a string and a dict, the work
# the LPC program does with the efuns map and filter.
from bench_main import main


def run(n):
    a = [i * 7 % 1000 for i in range(1000)]
    m = {i: i * 3 for i in range(1000)}
    s = "abcdefghij" * 10
    check = 0
    for k in range(n):
        sq = list(map(lambda v, x=k: v * v + x, a))
        odd = list(filter(lambda v: v % 2, sq))
        big = {key: v for key, v in m.items() if (lambda key, v, x: v > x)(key, v, 1500)}
        plus = {key: (lambda key, v: v + key)(key, v) for key, v in m.items()}
        up = "".join(map(lambda c: chr(ord(c) - 32), s))
        few = "".join(filter(lambda c: c < "e", s))
        check = (check + len(odd) + odd[k % len(odd)] % 1000 + len(big) +
                 plus[k % 1000] + ord(up[k % 100]) + len(few)) % 1000003
    return check


main(run)
