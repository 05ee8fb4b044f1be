# str.replace and str.find, the same work as the LPC replace_string program.
from bench_main import main

words = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"]


def run(n):
    lines = []
    check = 0
    for k in range(8):
        s = words[k]
        for i in range(1, 20):
            s += " " + words[(i + k) % 8]
        lines.append(s)
    for k in range(n):
        s = lines[k % 8]
        a = s.replace("eta", "e")
        b = a.replace("alpha", "ALPHA-OMEGA")
        c = b.replace(" ", "_")
        check = (check + c.find("ALPHA") + a.find("ze") + ord(c[k % 10])) % 1000003
    return check


main(run)
