# String building, then splitting at blanks and joining with commas,
# written out by hand (scan, slices, +=).
from bench_main import main

words = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"]


def run(n):
    check = 0
    for k in range(n):
        s = ""
        for i in range(20):
            s += words[(i + k) % 8] + " "
        # split at blanks
        parts = []
        count = 0
        start = 0
        i = 0
        size = len(s)
        while i < size:
            if s[i] == " ":
                parts.append(s[start:i])
                count += 1
                start = i + 1
            i += 1
        if start < i:
            parts.append(s[start:i])
            count += 1
        # join with commas
        r = parts[0]
        for j in range(1, count):
            r += "," + parts[j]
        check = (check + count + i + ord(r[k % 10]) + ord(r[count])) % 1000003
    return check


main(run)
