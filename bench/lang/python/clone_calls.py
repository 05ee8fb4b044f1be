# Method calls across many objects: 100 instances of one class, each
# called in turn n times; every call changes and reads its own field.
from bench_main import main


class Mover:
    def __init__(self):
        self.pos = 0

    def move(self, d):
        self.pos = (self.pos + d) % 1000
        return self.pos


def run(n):
    obs = [Mover() for _ in range(100)]
    s = 0
    for k in range(n):
        for i in range(100):
            s = (s + obs[i].move(k + i)) % 1000003
    return s


main(run)
