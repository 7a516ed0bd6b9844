#!/usr/bin/python3
"""The numpy and scipy counterparts of the analysis windows' benchmarks, timed on the data of
analysis_bench.cpp (the same splitmix64 numbers, so the same columns): the sort behind opening
a window, the integral, the area of a stretch, the statistics of eight columns and the
histogram's counts.

    /usr/bin/python3 bench/analysis_reference_bench.py
"""

import sys

import numpy as np
from scipy.integrate import cumulative_trapezoid

from reference_support import best_ms, noise

ROWS = 50000


def main():
    print(f"numpy {np.__version__}, scipy {__import__('scipy').__version__}, python {sys.version.split()[0]}")
    trapezoid = getattr(np, "trapezoid", None) or np.trapz
    # BM_OpenIntegralWindow's table: t, then v, from seed 1.
    u = noise(1, 2 * ROWS)
    t, v = u[:ROWS], u[ROWS:]

    def read_and_sort():
        order = np.argsort(t)
        return t[order], v[order]

    def sorted_integral():
        order = np.argsort(t, kind="stable")
        return cumulative_trapezoid(v[order], t[order], initial=0)

    # The fit table: x evenly over 0..10, a noisy logistic (seed 7); the area over 2.5..7.5.
    x = 10.0 * np.arange(ROWS) / ROWS
    y = 5.0 / (1.0 + np.exp(-1.3 * (x - 4.0))) + 0.1 * (noise(7, ROWS) - 0.5)
    inside = (x >= 2.5) & (x <= 7.5)
    # Eight columns of 100 u - 20 from seed 13, one after the other.
    columns = (100.0 * noise(13, 8 * ROWS) - 20.0).reshape(8, ROWS)

    def statistics():
        return [(c.min(), c.max(), c.sum(), c.mean(), c.std(), c.std(ddof=1)) for c in columns]

    rows = [
        ("argsort and take (read and sort)", ROWS, best_ms(read_and_sort)),
        ("sort and cumulative_trapezoid", ROWS, best_ms(sorted_integral)),
        ("trapezoid over 2.5..7.5", ROWS, best_ms(lambda: trapezoid(y[inside], x[inside]))),
        ("min, max, sum, mean, std, std(ddof=1) of 8 columns", 8 * ROWS, best_ms(statistics)),
        ("histogram(v, 20, range=(0, 1))", ROWS, best_ms(lambda: np.histogram(v, 20, range=(0.0, 1.0)))),
    ]
    width = max(len(name) for name, _, _ in rows)
    print(f"{'reference':<{width}}  {'values':>7}  {'ms':>9}")
    for name, n, ms in rows:
        print(f"{name:<{width}}  {n:>7}  {ms:>9.3f}")


if __name__ == "__main__":
    main()
