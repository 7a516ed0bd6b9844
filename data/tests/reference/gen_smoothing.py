#!/usr/bin/python3
"""Reference values for the smoothing spline tests.

Run once with Debian's python3-numpy and python3-scipy; the output, SmoothingReference.inc beside
this script, is committed and the tests need no Python:

    /usr/bin/python3 data/tests/reference/gen_smoothing.py

The fit minimises  sum_i (y_i - g(x_i))^2 / WX_i + lambda * integral (g^(M))^2  where the solver's
parameter p relates to lambda by

    lambda = p / ((M - 1)!)^2

because its band matrices are built from (x_j+M - x_j) times the M-th divided differences, which
equal 1/(M - 1)! times the integral of the order-M B-spline against g^(M). For M = 2 this is
scipy's make_smoothing_spline with lam = p and w_i = 1 / WX_i.

Every fit is also solved densely here, independently of the band method: over the full space of
splines of degree 2M - 1 with simple knots at the data (it holds the natural spline that minimises
the functional, so the minimiser is the same), with the penalty matrix integrated exactly by
Gauss-Legendre quadrature, by an orthogonal factorisation. That gives the smoothed values, the influence matrix and from it the
leverages, degrees of freedom, GCV and leave-one-out values. For M = 2 the dense values are checked
against scipy; for M >= 3 they are the reference.

The evaluation references are scipy B-splines of order K (degree K - 1) interpolating given values
at x with the not-a-knot knots t_1..t_K = x_1, t_N+1..t_N+K = x_N, t_j = x_(j - K div 2) in
between; for even K these are make_interp_spline's own not-a-knot knots (checked here).
"""

import math
import os

import numpy as np
from numpy.polynomial.legendre import leggauss
from scipy.interpolate import BSpline, make_interp_spline, make_smoothing_spline


def dense_fit(x, y, wx, m, p):
    n = len(x)
    k = 2 * m - 1
    t = np.r_[[x[0]] * (k + 1), x[1:-1], [x[-1]] * (k + 1)]
    nb = len(t) - k - 1
    eye = np.eye(nb)
    basis = [BSpline(t, eye[j], k) for j in range(nb)]
    design = np.column_stack([b(x) for b in basis])
    # The penalty as a sum of squares: rows sqrt(lambda * weight) * B_j^(M)(node) over the
    # Gauss nodes of every interval, exact for the degree 2M - 2 products.
    nodes, weights = leggauss(m + 2)
    lam = p / math.factorial(m - 1) ** 2
    rows = []
    for i in range(n - 1):
        a, b = x[i], x[i + 1]
        z = (a + b) / 2 + (b - a) / 2 * nodes
        w = (b - a) / 2 * weights
        d = np.column_stack([bs.derivative(m)(z) for bs in basis])
        rows.append(np.sqrt(lam * w)[:, None] * d)
    # Orthogonal factorisation of the stacked least-squares system rather than its normal
    # equations: without the penalty the design has rank N < N + 2M - 2, and the normal
    # equations of higher orders lose most of their digits.
    root = np.sqrt(wx)
    stacked = np.vstack([design / root[:, None], *rows])
    q, _ = np.linalg.qr(stacked)
    top = q[:n]
    # With U the top block, W^-1/2 (influence matrix) W^1/2 = U U^T.
    g = root * (top @ (top.T @ (y / root)))
    h = np.sum(top * top, axis=1)
    rest = n - h.sum()
    r = (y - g) / wx
    gcv = (np.sum(r * r) / n) / (rest / n) ** 2
    ocv = np.sum((r / (1.0 - h)) ** 2) / n
    return g, h, n - rest, gcv, ocv


def part_knots(x, k):
    n = len(x)
    t = np.empty(n + k)
    for j in range(1, n + k + 1):
        if j <= k:
            t[j - 1] = x[0]
        elif j >= n + 1:
            t[j - 1] = x[-1]
        else:
            t[j - 1] = x[j - k // 2 - 1]
    return t


def fmt(values):
    return "{" + ", ".join(repr(float(v)) for v in values) + "}"


def main():
    rng = np.random.default_rng(20240611)
    fits = []

    # The worked example of the solver: the dense solve must reproduce its printed digits, which
    # checks the parameter mapping above.
    x = np.arange(10.0)
    y = np.array([i * i % 7 for i in range(10)], float)
    g, h, df, gcv, ocv = dense_fit(x, y, np.ones(10), 3, 1.0)
    assert np.allclose(np.round(g, 6), [-0.119841, 1.668549, 2.667751, 2.880411, 2.832847,
                                        2.437744, 1.331169, 0.417533, 1.029673, 3.854165])
    assert round(df, 6) == 5.511319 and round(gcv, 6) == 3.202146 and round(ocv, 6) == 2.642517

    def add(name, m, x, wx, y, p, scipy_check):
        g, h, df, gcv, ocv = dense_fit(x, y, wx, m, p)
        if scipy_check:
            s = make_smoothing_spline(x, y, w=1.0 / wx, lam=p)(x)
            assert np.max(np.abs(s - g)) < 1e-9 * max(1.0, np.max(np.abs(y))), name
            g = s
        fits.append((name, m, p, x, wx, y, g, h, df, gcv, ocv))

    # Cubic (M = 2) against scipy: scattered x with variance factors, and equally spaced x.
    x = np.cumsum(rng.uniform(0.05, 0.8, 25))
    y = np.sin(x) + rng.normal(0, 0.3, 25)
    wx = rng.uniform(0.5, 2.0, 25)
    for p in (1e-3, 0.1, 10.0, 1000.0):
        add(f"cubic scattered p={p:g}", 2, x, wx, y, p, True)
    x = np.linspace(-2.0, 5.0, 40)
    y = np.exp(-x * x) + rng.normal(0, 0.05, 40)
    for p in (0.5, 50.0):
        add(f"cubic equal p={p:g}", 2, x, np.ones(40), y, p, True)

    # Higher half orders against the dense solve: scattered with variance factors, equally spaced.
    for m, n, ps in ((3, 15, (0.01, 1.0, 100.0)), (4, 20, (0.1, 10.0)), (6, 24, (1.0,))):
        x = np.cumsum(rng.uniform(0.2, 1.0, n))
        y = np.cos(x) + 0.1 * x + rng.normal(0, 0.2, n)
        wx = rng.uniform(0.5, 2.0, n)
        for p in ps:
            add(f"M={m} scattered p={p:g}", m, x, wx, y, p, False)
    for m, n, p in ((3, 20, 5.0), (5, 16, 2.0)):
        x = np.linspace(0.0, 3.0, n)
        y = x * x * np.sin(2 * x) + rng.normal(0, 0.2, n)
        add(f"M={m} equal p={p:g}", m, x, np.ones(n), y, p, False)

    evals = []
    x = np.cumsum(rng.uniform(0.3, 1.5, 12))
    c = rng.normal(0, 1, 12)
    inside = np.sort(rng.uniform(x[0], x[-1], 7))
    for k in (1, 2, 3, 4, 5, 6, 8):
        t = part_knots(x, k)
        if k == 1:
            spl = make_interp_spline(x, c, k=0)
        else:
            spl = make_interp_spline(x, c, k=k - 1, t=t)
        assert np.array_equal(spl.t, t), k
        if k % 2 == 0:
            assert np.array_equal(make_interp_spline(x, c, k=k - 1).t, t), k
        for deriv in range(k):
            # The data points themselves only where the derivative is continuous there, and the
            # end pieces continued a little beyond both ends.
            pts = [x[0] - 0.4, x[0], *inside, x[-1], x[-1] + 0.6]
            if deriv <= k - 2:
                pts += list(x[1:-1])
            pts = np.array(pts)
            evals.append((f"K={k} deriv={deriv}", k, deriv, x, c, pts, spl(pts, nu=deriv)))

    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "SmoothingReference.inc")
    with open(out, "w") as f:
        f.write("// Generated by gen_smoothing.py beside this file; do not edit.\n")
        f.write("struct SmoothingFitReference {\n  const char* name;\n  int M;\n  double P;\n"
                "  std::vector<double> X, WX, Y, C, H;\n  double DF, GCV, OCV;\n};\n\n")
        f.write("struct SmoothingEvalReference {\n  const char* name;\n  int K;\n  int Deriv;\n"
                "  std::vector<double> X, C, T, V;\n};\n\n")
        f.write("inline const std::vector<SmoothingFitReference> kSmoothingFitReferences = {\n")
        for name, m, p, x, wx, y, g, h, df, gcv, ocv in fits:
            f.write(f'    {{"{name}", {m}, {p!r},\n     {fmt(x)},\n     {fmt(wx)},\n     {fmt(y)},\n'
                    f"     {fmt(g)},\n     {fmt(h)},\n     {df!r}, {gcv!r}, {ocv!r}}},\n")
        f.write("};\n\n")
        f.write("inline const std::vector<SmoothingEvalReference> kSmoothingEvalReferences = {\n")
        for name, k, deriv, x, c, pts, vals in evals:
            f.write(f'    {{"{name}", {k}, {deriv},\n     {fmt(x)},\n     {fmt(c)},\n'
                    f"     {fmt(pts)},\n     {fmt(vals)}}},\n")
        f.write("};\n")


if __name__ == "__main__":
    main()
