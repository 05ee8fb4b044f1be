# String building with +=: one string grown by 200 pieces, then its
# length and one of its characters read.
from bench_main import main


def run(n):
    check = 0
    for k in range(n):
        s = ""
        for i in range(200):
            s += "item" + str(i) + ";"
        check = (check + len(s) + ord(s[k % 100])) % 1000003
    return check


main(run)
