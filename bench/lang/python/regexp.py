# re.search on single strings and over a list, the same work as the LPC
# regexp program (patterns compiled once, as the re module caches them).
import re

from bench_main import main

verbs = ["take", "drop", "look", "give", "sell", "buy", "open", "read"]
things = ["coins", "sword", "lamp", "door", "book", "gold", "bread", "key"]
patterns = [re.compile(p) for p in ("^[a-z]+ [0-9]+ [a-z]+$", "[0-9][0-9]* gold", "^(take|drop) ", "o[a-z]*k")]


def run(n):
    lines = [verbs[k % 8] + " " + str(k * 7 % 40) + " " + things[(k * 3) % 8] for k in range(16)]
    lines += ["look at the old book", "read the book"]
    check = 0
    for k in range(n):
        hit = 1 if patterns[k % 4].search(lines[k % 18]) else 0
        check = (check + hit * (k % 7 + 1)) % 1000003
        if k % 64 == 0:
            p = patterns[(k // 64) % 4]
            for s in lines:
                if p.search(s):
                    check = (check + ord(s[0])) % 1000003
    return check


main(run)
