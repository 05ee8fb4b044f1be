# A word count in a dict: words made by joining are counted, then the
# counts are walked.
from bench_main import main

words = ["the", "quick", "brown", "fox", "jumps", "over", "lazy",
         "dog", "and", "runs", "far", "away", "again"]


def run(n):
    s = 0
    for k in range(n):
        m = {}
        for i in range(1000):
            w = words[(i * 7 + k) % 13] + str(i % 5)
            m[w] = m.get(w, 0) + 1
        for c in m.values():
            s += c * c
        s %= 1000003
    return s


main(run)
