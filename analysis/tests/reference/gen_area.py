#!/usr/bin/env python3
"""Writes area-reference.txt: points of a noisy curve through zero and the trapezoid area of
those whose x lies in the stretch, by numpy, for AreaTest. Run from this folder."""
import numpy as np

MASK = (1 << 64) - 1


def splitmix(state):
    state = (state + 0x9E3779B97F4A7C15) & MASK
    z = state
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
    return state, z ^ (z >> 31)


def uniforms(n, state):
    out = []
    for _ in range(n):
        state, z = splitmix(state)
        out.append((z >> 11) * (1.0 / 9007199254740992.0))
    return out


def main():
    n = 2000
    u = uniforms(2 * n, 5)
    # Rising x with uneven steps, y a sine with noise, below and above 0.
    x = np.cumsum([0.001 + 0.01 * v for v in u[:n]])
    y = np.sin(x * 3.0) * 40.0 + np.array([v - 0.5 for v in u[n:]])
    lo, hi = float(x[150]) - 1e-4, float(x[1800]) + 1e-4
    inside = (x >= lo) & (x <= hi)
    trapezoid = getattr(np, "trapezoid", None) or np.trapz
    area = float(trapezoid(y[inside], x[inside]))
    with open("../data/area-reference.txt", "w") as f:
        f.write(f"{lo!r} {hi!r} {area!r}\n")
        for a, b in zip(x, y):
            f.write(f"{float(a)!r} {float(b)!r}\n")


if __name__ == "__main__":
    main()
