# Floats in arrays: an element-wise update and a dot product over arrays
# of 1000 floats, repeated n times; the result is the mean dot product.
from bench_main import main


def run(n):
    x = [(i % 10) * 0.5 for i in range(1000)]
    y = [(i % 7) * 0.25 for i in range(1000)]
    z = [0.0] * 1000
    total = 0.0
    for r in range(n):
        a = (r % 4) * 0.5
        dot = 0.0
        for i in range(1000):
            z[i] = x[i] * a + y[i]
            dot += z[i] * x[i]
        total += dot
    return total / n


main(run)
