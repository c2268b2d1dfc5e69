#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""balldrop's schemes beside the solvers its users would otherwise pick, on the same drop.

    tools/peers.py BUILD/bench/balldrop_peers

Runs SciPy's solve_ivp (RK45, DOP853, LSODA) itself, with a terminal ground event (and,
in a second run, an apex event) and a restart there, and reads the lines of the C++
harness bench/peers.cpp (balldrop's schemes, Boost.Odeint, CVODE). For each solver and
each target error of the height at 150 s it finds the loosest setting from which every
tighter one meets the target (the error is not monotone in the tolerance, so the single
cheapest lucky point would flatter), and prints the evaluations (counted by the
right-hand side itself, summed over the restarts) and the least wall time of repeated
whole runs, in process, with the ratios to balldrop's best. A measurement for the
documents (docs/numerics.md), not a test. Needs python3-scipy and python3-numpy.
"""
import subprocess
import sys
import time

import numpy as np
import scipy
from scipy.integrate import solve_ivp

TARGETS = (1e-3, 1e-6, 1e-9)
TOLERANCES = [10.0 ** -d for d in range(3, 14)]


def scipy_run(method, tol, model, apex):
    """One whole run: the evaluations and the height at 150 s."""
    g, k, h0 = model["g"], model["k"], model["h0"]
    calls = [0]

    def rhs(_, x):
        calls[0] += 1
        return [x[1], g - k * x[1] * abs(x[1])]

    def ground(_, x):
        return x[0]
    ground.terminal, ground.direction = True, -1

    def top(_, x):
        return x[1]
    top.terminal, top.direction = True, -1

    # The apex event only while the ball rises: restarted at an apex with v = 0, SciPy
    # would find that apex again at once (a zero counts as a crossing).
    t, x, rising = 0.0, [h0, 0.0], False
    while t < 150.0:
        sol = solve_ivp(rhs, (t, 150.0), x, method=method, rtol=tol, atol=tol,
                        events=[ground, top] if apex and rising else [ground])
        if sol.status != 1:
            return calls[0], float(sol.y[0, -1])
        hit = 0 if len(sol.t_events[0]) else 1
        t = float(sol.t_events[hit][0])
        y, v = sol.y_events[hit][0]
        x = [0.0, -v] if hit == 0 else [y, 0.0]
        rising = hit == 0
    return calls[0], float(x[0])


def least_time(run, repeats=3):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best * 1e6


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lines = subprocess.run([sys.argv[1]], check=True, capture_output=True,
                           text=True).stdout.splitlines()
    # "# y_150=... g=... k=... h0=... Boost=... SUNDIALS=...": the exact height at 150 s,
    # the drop's model as balldrop derives it, and the libraries' versions.
    facts = dict(item.split("=") for item in lines[0][2:].split())
    exact = float(facts["y_150"])
    model = {name: float(facts[name]) for name in ("g", "k", "h0")}
    runs = {}  # solver -> [(setting, evaluations, error, microseconds)]
    falls = [line for line in lines[1:] if line.startswith("fall:")]
    for line in lines[1:]:
        if line.startswith("fall:"):
            continue
        name, setting, evaluations, error, us = line.split()
        runs.setdefault(name, []).append((float(setting), int(evaluations), float(error),
                                          float(us)))
    for method in ("RK45", "DOP853", "LSODA"):
        for apex in (False, True):
            name = f"scipy-{method}" + ("+apex" if apex else "")
            for tol in TOLERANCES:
                evaluations, y = scipy_run(method, tol, model, apex)
                us = least_time(lambda: scipy_run(method, tol, model, apex))
                runs.setdefault(name, []).append((tol, evaluations, y - exact, us))
    print(f"Boost {facts['Boost']}, SUNDIALS {facts['SUNDIALS']}, SciPy {scipy.__version__}, "
          f"NumPy {np.__version__}; the exact height at 150 s {exact!r} m")
    print("Each cell: evaluations, least wall time of a whole run (us), the setting")
    reached = {}
    for name, rows in runs.items():
        # Loosest first: a tolerance ladder from 1e-3 down, RK4's dt ladder from 0.4 down.
        rows.sort(key=lambda r: -r[0])
        cells = []
        for target in TARGETS:
            cell = None
            for i, row in enumerate(rows):
                if all(abs(r[2]) <= target for r in rows[i:]):
                    cell = row
                    break
            cells.append(cell)
        reached[name] = cells
    best = []
    for j in range(len(TARGETS)):
        ours = [reached[n][j] for n in reached if n.startswith("balldrop-dop") and reached[n][j]]
        best.append(min(ours, key=lambda c: c[1]) if ours else None)
    print(f"{'solver':24}" + "".join(f"{'target %g m' % t:>34}" for t in TARGETS))
    for name, cells in reached.items():
        text = f"{name:24}"
        for j, c in enumerate(cells):
            if c is None:
                text += f"{'not reached':>34}"
                continue
            ratio = ""
            if best[j] and not name.startswith("balldrop"):
                ratio = f" ({c[1] / best[j][1]:.2f}x, {c[3] / best[j][3]:.1f}x)"
            text += f"{'%d, %.1f us, %g' % (c[1], c[3], c[0]) + ratio:>34}"
        print(text)
    print("(ratios: evaluations and wall time against balldrop's adaptive scheme with the "
          "fewest evaluations)")
    print("\nThe first fall alone, to 60 s, one smooth piece: solver, rtol = atol, "
          "evaluations, error at 60 s (m), least wall time (us)")
    for line in falls:
        print("  " + line[len("fall:"):])


if __name__ == "__main__":
    main()
