# Method calls into a second object.
from bench_main import main


class Counter:
    def __init__(self):
        self.calls = 0

    def clear(self):
        self.calls = 0

    def step(self, x):
        self.calls += 1
        return x * 2 + 1

    def count(self):
        return self.calls


helper = Counter()


def run(n):
    s = 0
    helper.clear()
    for i in range(n):
        s = (s + helper.step(i)) % 1000003
    return s + helper.count()


main(run)
