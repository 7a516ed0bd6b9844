#!/usr/bin/env python3
"""Writes the seeds of formula_fuzz: a language byte (0 English, 1 the comma language) and a formula."""
import os

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds", "formula")
os.makedirs(here, exist_ok=True)

seeds = {
    "physics": (0, "0.5*9.81*x^2 + sin(2*pi*0.5*x) - sqrt(abs(y))"),
    "columns": (0, "[a b]*2 + dx - sumy + deltax + C3 + dC1 + {v]w}"),
    "functions": (0, "max(1;2;3)/min(x) + pulse(x;1;2;4) + pulsetrain(x;0;1;4;1) + fact(5) + round(2.5)"),
    "table": (0, "derivative(y) + delta(x) + delta(x;1) + integral(y;0) + cell(1;2) + row + sequence(0;10)"),
    "comments": (0, " 2 'two' * x 'end"),
    "numbers": (0, "1e300 + 1e-400 + 1234567890123456789012345 + 2.5E+3"),
    "powers": (0, "-2^2 + 2^-2 + 2^3^2 + (-8)^(1/3)"),
    "errors": (0, "(1+2 * foo ; 1. + derivative(2)"),
    "second": (1, "sinus(x)*2,5 + groesste(1;2) + kreiszahl + gx + summey + S2"),
    "second_keywords": (1, "ableitung(y) + diff(x;1) + zeile + zelle(1;2) + zufall"),
}
for name, (language, text) in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(bytes([language]) + text.encode())
