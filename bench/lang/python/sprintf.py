# Formatted strings through the % operator.
from bench_main import main

words = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"]


def run(n):
    check = 0
    for i in range(n):
        s = "%s:%d:%-8s|%x" % (words[i % 8], i, words[(i + 3) % 8], i)
        check = (check + ord(s[2]) + ord(s[7]) + ord(s[12])) % 1000003
    return check


main(run)
