#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The worst error of sim/elementary.cpp's functions against mpmath, in units in the last
place of the true value: the figures of sim/elementary.h.

Compiles a small program with the functions (c++ on PATH, -O2 -ffp-contract=off as the
project builds them), evaluates each over N arguments of its range (half spread evenly,
half evenly in the logarithm, from a fixed seed) and compares with mpmath in 50 digits.
    /usr/bin/python3 tools/elementary_accuracy.py [N]        (N = 20000)
With --table it prints instead the rows of tests/elementary_test.cpp: a few arguments of
each range with the true value in 50 digits, as the nearest double and the rest.
    /usr/bin/python3 tools/elementary_accuracy.py --table
"""
import os
import random
import subprocess
import sys
import tempfile

import mpmath as mp

mp.mp.dps = 50
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# name, mpmath's function, and the range of arguments: the trajectory's and a little more.
FUNCTIONS = [
    ("exp", mp.exp, 0.0, 709.0),
    ("exp", mp.exp, -40.0, 0.0),
    ("expm1", mp.expm1, -1500.0, 0.0),
    ("expm1", mp.expm1, -1.0, 1.0),
    ("expm1", mp.expm1, 0.0, 709.0),
    ("cosh", mp.cosh, 0.0, 710.0),
    ("tanh", mp.tanh, 0.0, 30.0),
    ("log", mp.log, 1.0, 1e304),
    ("log", mp.log, 1e-300, 1.0),
    ("log1p", mp.log1p, 0.0, 1.0),
    ("log1p", mp.log1p, -0.9, 1e10),
    ("acosh", mp.acosh, 1.0, 1e304),
    ("asinh", mp.asinh, 0.0, 1.0),
    ("asinh", mp.asinh, 1.0, 1e300),
    ("atan", mp.atan, 0.0, 1.0),
    ("atan", mp.atan, 1.0, 1e20),
    ("cos", mp.cos, -0.8, 0.8),
    ("tan", mp.tan, -0.8, 0.8),
    ("cos", mp.cos, 0.8, 1000.0),
    ("tan", mp.tan, 0.8, 1000.0),
]

PROBE = r"""
#include <cstdio>
#include <cstring>
#include "sim/elementary.h"
using namespace balldrop::elementary;
int main() {
  char name[16];
  double x;
  while (std::scanf("%15s %la", name, &x) == 2) {
    double (*f)(double) = nullptr;
    const struct { const char* n; double (*f)(double); } table[] = {
        {"exp", exp}, {"expm1", expm1}, {"cosh", cosh}, {"tanh", tanh}, {"log", log},
        {"log1p", log1p}, {"acosh", acosh}, {"asinh", asinh}, {"atan", atan},
        {"cos", cos}, {"tan", tan}};
    for (const auto& e : table) if (std::strcmp(e.n, name) == 0) f = e.f;
    std::printf("%a\n", f(x));
  }
}
"""


def arguments(lo, hi, n, rng):
    xs = [lo + (hi - lo) * rng.random() for _ in range(n // 2)]
    # Evenly in the logarithm of the distance from the end nearer zero.
    base = lo if abs(lo) <= abs(hi) else hi
    far = hi if base == lo else lo
    span = abs(far - base)
    xs += [base + (1 if far > base else -1) * span * 10 ** (-18 * rng.random())
           for _ in range(n - n // 2)]
    return xs


def ulp_error(y, exact):
    if exact == 0:
        return 0.0 if y == 0 else float("inf")
    e = mp.floor(mp.log(abs(exact), 2))
    return float(abs(mp.mpf(y) - exact) / mp.mpf(2) ** (e - 52))


# The table's arguments: the ends of each range the trajectory uses, points either side
# of the reductions' breakpoints, and a few between.
TABLE = {
    "exp": [1e-10, 0.34657359027997264, 0.5, 1.0, 7.25, 100.0, 354.5, 700.0, -0.75, -20.0],
    "expm1": [-1e-12, -0.3, -0.3466, -0.5, -1.0, -2.5, -11.0, -37.0, 0.3, 30.0],
    "cosh": [1e-5, 0.1, 0.5, 1.0, 2.0, 15.0, 100.0, 699.5],
    "tanh": [1e-9, 0.01, 0.25, 0.55, 1.0, 3.0, 10.0, 19.0],
    "log": [1.0000000000000002, 1.2, 1.4142135623730951, 1.5, 2.0, 10.0, 1e5, 1e300],
    "log1p": [1e-17, 3e-16, 1e-8, 0.01, 0.2, 0.41, 0.5, 0.9999],
    "acosh": [1.0000000000000002, 1.001, 1.5, 2.0, 10.0, 1e8, 3e8, 1e300],
    "asinh": [1e-9, 1e-4, 0.01, 0.2, 0.5, 0.75, 0.99],
    "atan": [1e-9, 0.1, 0.4374, 0.4376, 0.6874, 0.6876, 0.9, 0.999, 1.2, 3.0],
    "cos": [1e-8, 0.1, 0.3, 0.5, 0.7, 0.785, -0.6, 0.79],
    "tan": [1e-8, 0.1, 0.3, 0.5, 0.7, 0.785, -0.6, 0.79],
}


def table():
    for name, xs in TABLE.items():
        exact = {"exp": mp.exp, "expm1": mp.expm1, "cosh": mp.cosh, "tanh": mp.tanh,
                 "log": mp.log, "log1p": mp.log1p, "acosh": mp.acosh, "asinh": mp.asinh,
                 "atan": mp.atan, "cos": mp.cos, "tan": mp.tan}[name]
        for x in xs:
            v = exact(mp.mpf(x))
            hi = float(v)
            lo = float(v - mp.mpf(hi))
            print(f"    {{\"{name}\", {x!r}, {hi!r}, {lo!r}}},")


def main():
    if sys.argv[1:] == ["--table"]:
        table()
        return
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
    rng = random.Random(20261219)
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, "probe")
        src = os.path.join(tmp, "probe.cpp")
        with open(src, "w") as f:
            f.write(PROBE)
        subprocess.run(["c++", "-std=c++17", "-O2", "-ffp-contract=off", "-I", ROOT, src,
                        os.path.join(ROOT, "sim", "elementary.cpp"), "-o", exe], check=True)
        for name, exact, lo, hi in FUNCTIONS:
            xs = arguments(lo, hi, n, rng)
            text = "".join(f"{name} {x.hex()}\n" for x in xs)
            out = subprocess.run([exe], input=text, capture_output=True, text=True,
                                 check=True).stdout.split()
            worst, at = 0.0, None
            for x, y in zip(xs, out):
                err = ulp_error(float.fromhex(y), exact(mp.mpf(x)))
                if err > worst:
                    worst, at = err, x
            print(f"{name:6} [{lo:g}, {hi:g}]: worst {worst:.4f} ulp at {at!r}")


if __name__ == "__main__":
    main()
