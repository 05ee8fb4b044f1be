# Objects made and dropped: an instance with the three attributes of the
# LPC object, a method call into it.
from bench_main import main


class Small:
    def __init__(self):
        self.short_desc = "a small stone"
        self.weight = 1
        self.props = None

    def query_weight(self):
        return self.weight


def run(n):
    s = 0
    for i in range(n):
        ob = Small()
        s += ob.query_weight() + i % 7
        del ob
    return s


main(run)
