#!/usr/bin/python3
"""Reference values for the calibration tests.

Run once with Debian's python3-numpy; the output, CalibrationReference.inc beside this script,
is committed and the tests need no Python:

    /usr/bin/python3 interface/tests/reference/gen_calibration.py

Each case gives a calibration's points (ascending; the tests feed them in other orders too) or
its coefficients, and the value expected at a list of raw values inside and outside the points.
What the values are computed with:
- type 0: the straight line through the two neighbouring points, the first and last line
  continued outside;
- types 1, 2: numpy.polyfit of degree 1 and 2 (two points: the exact line);
- type 7: numpy.polyfit of degree 1 on the natural logarithm of the points with positive x;
- type 3: the cubic Hermite interpolant whose slopes solve, densely, the conditions of the
  spline: second derivatives continuous at the inner points and the first and last segments
  parabolas (m1 + m2 = 2 q1, m(n-1) + m(n) = 2 q(n-1)); with three points the slope at the
  middle point is the one the calibration defines, (2 r1 + r2) m2 = 3 r1 q1 + r2 q2;
- type 4: de Casteljau's construction of the Bezier curve of the points at t = 0, 1/15, ..., 1,
  then the type 3 spline through those 16 points;
- types 5, 6, 8 to 14: their formulas with the stored coefficients.
"""

import math
import os

import numpy as np


def fmt(values):
    return "{" + ", ".join(repr(float(v)) for v in values) + "}"


def piecewise_linear(x, y, at):
    out = []
    for v in at:
        k = int(np.searchsorted(x, v, side="right")) - 1
        k = min(max(k, 0), len(x) - 2)
        out.append(y[k] + (v - x[k]) / (x[k + 1] - x[k]) * (y[k + 1] - y[k]))
    return out


def spline_slopes(x, y):
    n = len(x)
    h = np.diff(x)
    r = 1.0 / h
    q = np.diff(y) * r
    if n == 3:
        m2 = (3 * r[0] * q[0] + r[1] * q[1]) / (2 * r[0] + r[1])
        return np.array([2 * q[0] - m2, m2, 2 * q[1] - m2])
    a = np.zeros((n, n))
    b = np.zeros(n)
    a[0, 0] = a[0, 1] = 1.0
    b[0] = 2 * q[0]
    for i in range(1, n - 1):
        a[i, i - 1] = r[i - 1]
        a[i, i] = 2 * (r[i - 1] + r[i])
        a[i, i + 1] = r[i]
        b[i] = 3 * (r[i - 1] * q[i - 1] + r[i] * q[i])
    a[n - 1, n - 2] = a[n - 1, n - 1] = 1.0
    b[n - 1] = 2 * q[n - 2]
    return np.linalg.solve(a, b)


def hermite(x, y, m, at):
    out = []
    for v in at:
        k = int(np.searchsorted(x, v, side="right")) - 1
        k = min(max(k, 0), len(x) - 2)
        h = x[k + 1] - x[k]
        t = (v - x[k]) / h
        h00 = 2 * t**3 - 3 * t**2 + 1
        h10 = t**3 - 2 * t**2 + t
        h01 = -2 * t**3 + 3 * t**2
        h11 = t**3 - t**2
        out.append(h00 * y[k] + h10 * h * m[k] + h01 * y[k + 1] + h11 * h * m[k + 1])
    return out


def de_casteljau(points, t):
    p = np.array(points, float)
    while len(p) > 1:
        p = (1.0 - t) * p[:-1] + t * p[1:]
    return p[0]


def formula(kind, a, b, c, v):
    if kind == 5:
        return a * v**b
    if kind == 6:
        return a * b**v
    if kind == 8:
        return a + b * math.log(1.0 / v)
    if kind == 9:
        return a * math.exp(b * v)
    if kind == 10:
        return a * math.exp(b / v)
    if kind == 11:
        return a * v ** (b * v)
    if kind == 12:
        return a * v ** (b / v)
    if kind == 13:
        return 1.0 / (a + b * math.log(c * v))
    if kind == 14:
        l = math.log(1000.0 * v)
        return 1.0 / (a + b * l + (c * l) ** 3)
    raise ValueError(kind)


def main():
    rng = np.random.default_rng(20240703)
    cases = []  # (name, type, input type, A, B, C, X, Y, at, values)

    def raw_values(lo, hi, count=40):
        span = hi - lo
        inside = np.sort(rng.uniform(lo, hi, count))
        outside = [lo - 0.3 * span, lo - 0.01 * span, hi + 0.01 * span, hi + 0.4 * span]
        return list(inside) + outside

    def points(n, lo, hi):
        x = np.sort(rng.uniform(lo, hi, n))
        while np.min(np.diff(x)) < 0.02 * (hi - lo) / n:
            x = np.sort(rng.uniform(lo, hi, n))
        return x

    # Type 0: a table of points.
    for n in (3, 6, 16):
        x = points(n, 0.0, 5.0)
        y = 20.0 + np.cumsum(rng.uniform(0.5, 3.0, n))
        at = raw_values(x[0], x[-1])
        cases.append((f"table {n}", 0, 2, 0, 0, 0, x, y, at, piecewise_linear(x, y, at)))

    # Types 1 and 2: least squares, and the exact line through two points.
    for n in (2, 5, 16):
        x = points(n, 0.0, 5.0)
        y = 3.0 + 2.5 * x + rng.normal(0, 0.2, n)
        at = raw_values(x[0], x[-1])
        slope, intercept = np.polyfit(x, y, 1)
        cases.append((f"line {n}", 1, 2, 0, 0, 0, x, y, at, [slope * v + intercept for v in at]))
    for n in (2, 4, 11):
        x = points(n, -1.0, 2.0)
        y = 10.0 + 0.8 * x - 1.7 * x**2 + rng.normal(0, 0.05, n)
        at = raw_values(x[0], x[-1])
        if n == 2:
            a, b, c = 0.0, *np.polyfit(x, y, 1)
        else:
            a, b, c = np.polyfit(x, y, 2)
        cases.append((f"parabola {n}", 2, 2, 0, 0, 0, x, y, at, [(a * v + b) * v + c for v in at]))

    # Type 7: a line in ln x; points at x <= 0 take no part.
    for n, extra in ((4, []), (9, [-1.0, 0.0])):
        x = points(n, 0.1, 50.0)
        y = 12.0 + 3.0 * np.log(x) + rng.normal(0, 0.1, n)
        slope, intercept = np.polyfit(np.log(x), y, 1)
        xs = np.concatenate([extra, x]) if extra else x
        ys = np.concatenate([rng.uniform(0, 5, len(extra)), y]) if extra else y
        at = [v for v in raw_values(x[0], x[-1]) if v > 0]
        cases.append((f"log line {n}", 7, 2, 0, 0, 0, xs, ys, at, [intercept + slope * math.log(v) for v in at]))

    # Type 3: the parabolically ended spline.
    for n in (3, 4, 7, 16):
        x = points(n, 0.0, 10.0)
        y = 50.0 + 20.0 * np.sin(0.4 * x) + x
        at = raw_values(x[0], x[-1], 60)
        cases.append((f"spline {n}", 3, 2, 0, 0, 0, x, y, at, hermite(x, y, spline_slopes(x, y), at)))

    # Type 4: the spline through 16 points of the Bezier curve.
    for n in (3, 5, 16):
        x = points(n, 0.0, 10.0)
        y = 30.0 + 10.0 * np.cos(0.5 * x)
        ts = [i / 15.0 for i in range(16)]
        bx = np.array([de_casteljau(x, t) for t in ts])
        by = np.array([de_casteljau(y, t) for t in ts])
        at = raw_values(x[0], x[-1], 60)
        cases.append((f"bezier {n}", 4, 2, 0, 0, 0, x, y, at, hermite(bx, by, spline_slopes(bx, by), at)))

    # Types 5 to 14 from their coefficients alone.
    coefficients = {
        5: (2.5, 1.7, 0.0, 0.2, 9.0),
        6: (3.0, 1.3, 0.0, -4.0, 6.0),
        8: (7.0, -2.0, 0.0, 0.05, 40.0),
        9: (1.5, 0.3, 0.0, -3.0, 5.0),
        10: (4.0, -0.7, 0.0, 0.2, 8.0),
        11: (2.0, 0.15, 0.0, 0.1, 6.0),
        12: (3.0, 0.8, 0.0, 0.3, 9.0),
        13: (1.129e-3, 2.341e-4, 1000.0, 0.5, 200.0),
        14: (1.1e-3, 2.3e-4, 0.0195, 0.5, 200.0),
    }
    for kind, (a, b, c, lo, hi) in coefficients.items():
        at = list(np.sort(rng.uniform(lo, hi, 40)))
        cases.append((f"type {kind}", kind, 3, a, b, c, [], [], at, [formula(kind, a, b, c, v) for v in at]))

    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "CalibrationReference.inc")
    with open(out, "w") as f:
        f.write("// Generated by gen_calibration.py beside this file; do not edit.\n")
        f.write("struct CalibrationReference {\n  const char* Name;\n  int Type;\n  int InputType;\n"
                "  double A, B, C;\n  std::vector<double> X, Y, At, Value;\n};\n\n")
        f.write("inline const std::vector<CalibrationReference> kCalibrationReferences = {\n")
        for name, kind, input_type, a, b, c, x, y, at, values in cases:
            f.write(f'    {{"{name}", {kind}, {input_type}, {a!r}, {b!r}, {c!r},\n     {fmt(x)},\n     {fmt(y)},\n'
                    f"     {fmt(at)},\n     {fmt(values)}}},\n")
        f.write("};\n")


if __name__ == "__main__":
    main()
