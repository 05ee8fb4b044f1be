"""Memory per item in Python, for comparison with the driver: 100000 small
objects (instances with three attributes), a 1000000-element list and
dictionaries of 100000 number and string keys (tracemalloc)."""
import tracemalloc


class Small:
    def __init__(self):
        self.short_desc = "a small stone"
        self.weight = 1
        self.props = None


def measure(what, count, make):
    tracemalloc.start()
    keep = make(count)
    size = tracemalloc.get_traced_memory()[0]
    tracemalloc.stop()
    print("%-12s %8.2f" % (what, size / count))
    return keep


measure("object", 100000, lambda n: [Small() for _ in range(n)])
measure("array", 1000000, lambda n: [i + 1000 for i in range(n)])
measure("mapping_int", 100000, lambda n: {i * 7: i for i in range(n)})
measure("mapping_str", 100000, lambda n: {"key" + str(i): i for i in range(n)})
