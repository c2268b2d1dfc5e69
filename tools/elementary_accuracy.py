#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The worst error of sim/elementary.cpp's functions against mpmath, in units in the last
place of the true value: the figures of sim/elementary.h.

Compiles a small program with the functions (c++ on PATH, -O2 -ffp-contract=off as the
project builds them), evaluates each over N arguments of its range (half spread evenly,
half evenly in the logarithm, the same arguments on every run) and compares with mpmath in
50 digits.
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

# The functions of sim/elementary.h by the names of their results: the probe's name, the
# result's place among its outputs, and the true value from the arguments.
RESULTS = {
    "exp": ("exp", 0, mp.exp),
    "expm1": ("expm1", 0, mp.expm1),
    "log1p": ("log1p", 0, mp.log1p),
    "acosh": ("acosh", 0, mp.acosh),
    "asinh": ("asinh", 0, mp.asinh),
    "atan": ("atan", 0, mp.atan),
    "log_cosh": ("log_cosh_tanh", 0, lambda x: mp.log(mp.cosh(x))),
    "tanh": ("log_cosh_tanh", 1, mp.tanh),
    "log_ratio": ("log_ratio_tan", 0, lambda x, s: deep(
        lambda: mp.log(mp.cos(mp.atan(x) - s) / mp.cos(mp.atan(x))))),
    "tan": ("log_ratio_tan", 1, lambda x, s: mp.tan(mp.atan(x) - s)),
}

# Where tan(atan x - s) is small (s next to atan x, the apex) it is the difference of two
# near terms, x cos s - sin s, whose error is that of the sine and cosine of s: an absolute
# one (the old tan(atan x - s) had the rounding of atan x - s, as large). Below 1/8 it is
# measured as such, in units of 2^-53.
ABSOLUTE_BELOW = {"tan": 0.125}


def deep(f):
    """f() in 150 digits: ln(1 + d) for a d as small as 1e-52 (x s for x and s both small)."""
    with mp.workdps(150):
        return +f()

# Each result over a range of its argument: the trajectory's and a little more. The
# results of log_ratio_tan over x in (0, 1) and s in [0, atan x].
RANGES = [
    ("exp", 0.0, 709.0),
    ("exp", -40.0, 0.0),
    ("expm1", -1500.0, 0.0),
    ("expm1", -1.0, 1.0),
    ("expm1", 0.0, 709.0),
    ("log1p", 0.0, 1.0),
    ("log1p", -0.9, 1e10),
    ("acosh", 1.0, 1e304),
    ("asinh", 0.0, 1.0),
    ("asinh", 1.0, 1e300),
    ("atan", 0.0, 1.0),
    ("atan", 1.0, 1e20),
    ("log_cosh", 0.0, 60.0),
    ("tanh", 0.0, 60.0),
    ("log_ratio", 0.0, 1.0),
    ("tan", 0.0, 1.0),
]

PROBE = r"""
#include <cstdio>
#include <cstring>
#include "sim/elementary.h"
using namespace balldrop::elementary;
int main() {
  char name[32];
  double x, s;
  while (std::scanf("%31s %la %la", name, &x, &s) == 3) {
    if (std::strcmp(name, "log_cosh_tanh") == 0) {
      const LogCoshTanh r = log_cosh_tanh(x);
      std::printf("%a %a\n", r.log_cosh, r.tanh);
    } else if (std::strcmp(name, "log_ratio_tan") == 0) {
      const LogRatioTan r = log_ratio_tan(x, s);
      std::printf("%a %a\n", r.log_ratio, r.tan);
    } else {
      const struct { const char* n; double (*f)(double); } table[] = {
          {"exp", exp}, {"expm1", expm1}, {"log1p", log1p}, {"acosh", acosh},
          {"asinh", asinh}, {"atan", atan}};
      for (const auto& e : table) if (std::strcmp(e.n, name) == 0) std::printf("%a\n", e.f(x));
    }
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


def rise_arguments(n, rng):
    """(x, s) with x in (0, 1) and s in [0, atan x]: s near either end as often as between."""
    pairs = []
    for x in arguments(0.0, 1.0, n, rng):
        if x == 0.0:
            continue
        u = rng.random()
        if rng.random() < 0.5:
            u = 10 ** (-16 * rng.random()) if rng.random() < 0.5 else 1 - 10 ** (-16 * rng.random())
        pairs.append((x, float(mp.atan(x)) * u))
    return pairs


def run(exe, name, args):
    text = "".join(f"{name} {a[0].hex()} {(a[1] if len(a) > 1 else 0.0).hex()}\n" for a in args)
    out = subprocess.run([exe], input=text, capture_output=True, text=True, check=True).stdout
    return [[float.fromhex(w) for w in line.split()] for line in out.splitlines()]


def ulp_error(y, exact):
    if exact == 0:
        return 0.0 if y == 0 else float("inf")
    e = mp.floor(mp.log(abs(exact), 2))
    return float(abs(mp.mpf(y) - exact) / mp.mpf(2) ** (e - 52))


# The table's arguments: the ends of each range the trajectory uses, points either side
# of the reductions' breakpoints, and a few between.
TABLE = [(r, (x,)) for r, xs in [
    ("exp", [1e-10, 0.34657359027997264, 0.5, 1.0, 7.25, 100.0, 354.5, 700.0, -0.75, -20.0]),
    ("expm1", [-1e-12, -0.3, -0.3466, -0.5, -1.0, -2.5, -11.0, -37.0, 0.3, 30.0]),
    ("log1p", [1e-17, 3e-16, 1e-8, 0.01, 0.2, 0.41, 0.5, 0.9999]),
    ("acosh", [1.0000000000000002, 1.001, 1.5, 2.0, 10.0, 1e8, 3e8, 1e300]),
    ("asinh", [1e-9, 1e-4, 0.01, 0.2, 0.5, 0.75, 0.99]),
    ("atan", [1e-9, 0.1, 0.4374, 0.4376, 0.6874, 0.6876, 0.9, 0.999, 1.2, 3.0]),
    ("log_cosh", [1e-8, 1e-3, 0.1, 0.5, 1.0, 3.0, 20.0, 39.9, 40.1, 700.0]),
    ("tanh", [1e-9, 0.01, 0.25, 0.55, 1.0, 3.0, 10.0, 19.0]),
] for x in xs] + [(r, (x, s)) for r in ("log_ratio", "tan") for x, s in [
    (0.9, 1e-12), (0.9, 0.3), (0.9, 0.7328), (0.5, 0.2), (0.5, 0.46), (0.05, 0.01),
    (0.05, 0.0499), (1e-4, 5e-5)]]


def table():
    for result, args in TABLE:
        _, _, exact = RESULTS[result]
        v = exact(*(mp.mpf(a) for a in args))
        hi = float(v)
        lo = float(v - mp.mpf(hi))
        s = args[1] if len(args) > 1 else 0.0
        print(f"    {{\"{result}\", {args[0]!r}, {s!r}, {hi!r}, {lo!r}}},")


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
        for result, lo, hi in RANGES:
            name, place, exact = RESULTS[result]
            if name == "log_ratio_tan":
                args = rise_arguments(n, rng)
            else:
                args = [(x,) for x in arguments(lo, hi, n, rng)]
            worst, at, absolute = 0.0, None, 0.0
            below = ABSOLUTE_BELOW.get(result, 0.0)
            for a, y in zip(args, run(exe, name, args)):
                true = exact(*(mp.mpf(v) for v in a))
                if abs(true) < below:
                    absolute = max(absolute, float(abs(mp.mpf(y[place]) - true)) / 2.0**-53)
                    continue
                err = ulp_error(y[place], true)
                if err > worst:
                    worst, at = err, a
            text = f"{result:9} [{lo:g}, {hi:g}]: worst {worst:.4f} ulp at {at!r}"
            if below:
                text += f"; below {below:g} in size {absolute:.4f} x 2^-53"
            print(text)


if __name__ == "__main__":
    main()
