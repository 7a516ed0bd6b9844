#!/usr/bin/python3
"""Reference values for the point-list process tests.

Run once with Debian's python3-numpy and python3-scipy; the output, ProcessReference.inc beside
this script, is committed and the tests need no Python:

    /usr/bin/python3 data/tests/reference/gen_processes.py

What each process is compared with:
- filter: scipy.signal.savgol_filter(y, 2h + 1, polyorder=1, mode='interp'), the moving mean with
  the straight-line fit of the first and last windows;
- integral: scipy.integrate.cumulative_trapezoid(y, x, initial=0) plus the start value;
- derivative: numpy.gradient(y, x, edge_order=2) below 200 points, and from 200 points on the
  same on the odd-numbered and on the even-numbered points separately;
- histogram: numpy.histogram with the range given (its last bin is closed);
- spline values and derivatives: the smoothing spline of half order 3 solved densely (the solve
  of gen_smoothing.py beside this file), interpolated by make_interp_spline of degree 5 on the
  not-a-knot knots, evaluated where the process evaluates;
- Bezier: de Casteljau's construction at the parameters the process samples.
"""

import os
import sys

import numpy as np
from scipy.integrate import cumulative_trapezoid
from scipy.interpolate import make_interp_spline
from scipy.signal import savgol_filter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_smoothing import dense_fit, part_knots  # noqa: E402


def fmt(values):
    return "{" + ", ".join(repr(float(v)) for v in values) + "}"


def de_casteljau(points, t):
    p = np.array(points, float)
    while len(p) > 1:
        p = (1.0 - t) * p[:-1] + t * p[1:]
    return p[0]


def main():
    rng = np.random.default_rng(20240612)
    cases = []  # (kind, name, count, a, b, x, y, out_x, out_y)

    def add(kind, name, count, a, b, x, y, ox, oy):
        cases.append((kind, name, count, a, b, x, y, ox, oy))

    # Filter: narrow windows (summed term by term) and wide ones (running sums), on data with a
    # large offset so that running sums that drift would show.
    # The filter does not look at x: the tests load x = 1..N, which is not stored here.
    for n, halves in ((60, (1, 2, 5, 16)), (400, (17, 40, 199)), (1200, (150, 599))):
        y = 1000.0 + np.cumsum(rng.normal(0, 1, n)) + rng.normal(0, 5, n)
        for h in halves:
            o = savgol_filter(y, 2 * h + 1, 1, mode="interp")
            add("filter", f"filter N={n} h={h}", h, 0.0, 0.0, [], y, [], o)

    # Integral: scattered rising x, and falling x (negative steps).
    x = np.cumsum(rng.uniform(0.01, 0.5, 80))
    y = np.sin(x) * 3 + rng.normal(0, 0.1, 80)
    for start in (0.0, -2.5):
        add("integral", f"integral start={start}", 0, start, 0.0, x, y, x,
            cumulative_trapezoid(y, x, initial=0) + start)
    xf = x[::-1].copy()
    yf = y[::-1].copy()
    add("integral", "integral falling x", 0, 1.0, 0.0, xf, yf, xf, cumulative_trapezoid(yf, xf, initial=0) + 1.0)

    # Derivative: three neighbours below 200 points, points two apart from 200 on.
    for n in (3, 4, 57, 199, 200, 301):
        x = np.cumsum(rng.uniform(0.05, 0.3, n))
        y = np.exp(np.sin(x)) + rng.normal(0, 0.01, n)
        if n < 200:
            d = np.gradient(y, x, edge_order=2)
        else:
            d = np.empty(n)
            d[0::2] = np.gradient(y[0::2], x[0::2], edge_order=2)
            d[1::2] = np.gradient(y[1::2], x[1::2], edge_order=2)
        add("derivative", f"derivative N={n}", 0, 0.0, 0.0, x, y, x, d)

    # Histogram: values exactly on edges that are exact in binary, and scattered values.
    def histogram(name, v, bins, low, high):
        counts, edges = np.histogram(v, bins=bins, range=(low, high))
        # The process forms its edges as low + (k * (high - low)) / bins, which may round
        # differently from numpy's: the data must not fall between the two.
        ours = [low + (k * (high - low)) / bins for k in range(bins + 1)]
        mine = np.zeros(bins)
        for value in v:
            k = 0
            while k <= bins and value >= ours[k]:
                k += 1
            if k > bins and value == ours[bins]:
                k = bins
            if 1 <= k <= bins:
                mine[k - 1] += 1
        assert np.array_equal(mine, counts), name
        centres = np.array([low + ((k - 0.5) * (high - low)) / bins for k in range(1, bins + 1)])
        assert np.allclose(centres, (edges[:-1] + edges[1:]) / 2, rtol=1e-14, atol=1e-14)
        add("histogram", name, bins, low, high, np.zeros(len(v)), np.array(v, float), centres, counts)

    histogram("histogram on edges", [0, 2, 4, 6, 8, 10, 10, -1, 11, 3.5, 9.999], 5, 0.0, 10.0)
    histogram("histogram quarters", [0.25 * k for k in range(-2, 20)], 4, 0.0, 4.0)
    histogram("histogram scattered", rng.normal(3.0, 2.0, 500), 17, -1.3, 7.9)

    # Spline values and derivatives at the input x and at equally spaced x.
    def splines(name, x, y, factor, count):
        n = len(x)
        g = dense_fit(x, y, np.ones(n), 3, factor)[0]
        spl = make_interp_spline(x, g, k=5, t=part_knots(x, 6))
        if count == 0:
            at = x
        else:
            at = np.array([x[0] + k * (x[-1] - x[0]) / (count - 1) for k in range(count)])
        for order in (0, 1, 2):
            add(f"spline{order}", f"{name} derivative {order}", count, factor, 0.0, x, y, at, spl(at, nu=order))

    x = np.cumsum(rng.uniform(0.1, 1.0, 30))
    y = np.cos(x) + 0.2 * x + rng.normal(0, 0.15, 30)
    splines("spline scattered", x, y, 0.5, 0)
    splines("spline scattered", x, y, 20.0, 97)
    x = np.linspace(-1.0, 2.0, 12)
    splines("spline equal", x, x ** 3 - x + rng.normal(0, 0.05, 12), 2.0, 40)

    # Bezier: the parameter step is formed in single precision.
    for n, count in ((3, 0), (10, 37), (100, 0), (100, 512)):
        x = np.cumsum(rng.uniform(0.1, 1.0, n))
        y = rng.normal(0, 1, n)
        m = count if count else n
        step = float(np.float32(1.0) / np.float32(m - 1))
        ts = [k * step for k in range(m)]
        ox = [de_casteljau(x, t) for t in ts]
        oy = [de_casteljau(y, t) for t in ts]
        add("bezier", f"bezier N={n} count={count}", count, 0.0, 0.0, x, y, ox, oy)

    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ProcessReference.inc")
    with open(out, "w") as f:
        f.write("// Generated by gen_processes.py beside this file; do not edit.\n")
        f.write("struct ProcessReference {\n  const char* kind;\n  const char* name;\n  int Count;\n"
                "  double A, B;\n  std::vector<double> X, Y, OutX, OutY;\n};\n\n")
        f.write("inline const std::vector<ProcessReference> kProcessReferences = {\n")
        for kind, name, count, a, b, x, y, ox, oy in cases:
            f.write(f'    {{"{kind}", "{name}", {count}, {a!r}, {b!r},\n     {fmt(x)},\n     {fmt(y)},\n'
                    f"     {fmt(ox)},\n     {fmt(oy)}}},\n")
        f.write("};\n")


if __name__ == "__main__":
    main()
