#!/usr/bin/env python3
"""Writes integral-statistics-reference.txt for IntegralModelTest and StatisticsTest: the first
line holds numpy's mean and standard deviations (population, sample) of y, then each line x, y
and scipy's cumulative trapezoid integral of y over x from 0. Run from this folder."""
import numpy as np
from scipy.integrate import cumulative_trapezoid

MASK = (1 << 64) - 1


def uniforms(n, state):
    out = []
    for _ in range(n):
        state = (state + 0x9E3779B97F4A7C15) & MASK
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        out.append(((z ^ (z >> 31)) >> 11) * (1.0 / 9007199254740992.0))
    return out


def main():
    n = 2000
    u = uniforms(2 * n, 9)
    # Rising x with uneven steps, y above 0 so that every running sum is far from 0.
    x = np.cumsum([0.001 + 0.01 * v for v in u[:n]])
    y = 3.0 + np.sin(x * 2.0) + np.array([v - 0.5 for v in u[n:]])
    integral = cumulative_trapezoid(y, x, initial=0)
    with open("../data/integral-statistics-reference.txt", "w") as f:
        f.write(f"{float(np.mean(y))!r} {float(np.std(y))!r} {float(np.std(y, ddof=1))!r}\n")
        for a, b, c in zip(x, y, integral):
            f.write(f"{float(a)!r} {float(b)!r} {float(c)!r}\n")


if __name__ == "__main__":
    main()
