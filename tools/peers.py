#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""balldrop's adaptive pairs beside the solvers its users would otherwise pick, on one drop.

    tools/peers.py BUILD/bench/balldrop_peers [OUTDIR]

Runs the C++ harness bench/peers.cpp (balldrop's pairs, Boost.Odeint, CVODE) and then
SciPy's solve_ivp (RK45, DOP853, LSODA) itself, every solver on the ladder
rtol = atol = 10^(-3 - j/4), j = 0 .. 44, and prints the work-precision table: for each
solver, setup and target error of the height at 150 s, the loosest tolerance from which
every tighter one meets the target (the error is not monotone in the tolerance, so the
single cheapest lucky point would flatter), and the evaluations (counted by the
right-hand side itself, summed over the restarts) and the least wall time of 20 or more
whole runs in this one process at that tolerance, spread over the measurement in rounds;
"never" where no such tolerance is on the ladder. The setups (bench/peers.cpp says the same):

  user      the law g - k v|v|, the contact an event that restarts the integration
  apex      the same law, the apex (v through 0 downward) an event and a restart too
  balldrop  balldrop's setup: both events, each piece on one branch g - k v (s v) of the
            law, s the sign of v at the piece's start, continued smoothly past v = 0
            (balldrop's pairs: as they run by default, the step carried over each event)
  fresh     (balldrop's pairs) its setup, started afresh at each event

With OUTDIR it writes OUTDIR/peers.txt (what it prints) and OUTDIR/peers.csv (every run,
after comment lines that give the date, the machine and the versions), which
tools/plot_peers.gp draws. A measurement for the documents (docs/numerics.md), not a
test. Needs python3-scipy and python3-numpy.
"""
import datetime
import gc
import os
import platform
import subprocess
import sys
import time
import warnings

import numpy as np
import scipy
from scipy.integrate import solve_ivp

TARGETS = (1e-6, 1e-9, 1e-11)
LADDER = range(45)
FALL_LADDER = (12, 24, 36)  # 1e-6, 1e-9, 1e-12, as the harness's
RUNS = 20
SCIPY_METHODS = ("RK45", "DOP853", "LSODA")
SCIPY_SETUPS = ("user", "apex", "balldrop")
T_END = 150.0
CSV_HEADER = "solver,setup,j,tolerance,evaluations,err_y_150,microseconds,runs"


def ladder_tolerance(j):
    """10^(-3 - j/4), the same double as the harness's std::pow(10.0, -(3.0 + j / 4.0))."""
    return 10.0 ** -(3.0 + j / 4.0)


def scipy_run(method, tol, model, setup, t_end=T_END):
    """One whole run: the evaluations and the height at t_end (NaN where it failed)."""
    g, k, h0 = model["g"], model["k"], model["h0"]
    calls = [0]

    def user_rhs(_, x):
        calls[0] += 1
        return [x[1], g - k * x[1] * abs(x[1])]

    def branch_rhs(sign):
        def rhs(_, x):
            calls[0] += 1
            return [x[1], g - k * x[1] * (sign * x[1])]
        return rhs

    def ground(_, x):
        return x[0]
    ground.terminal, ground.direction = True, -1

    def top(_, x):
        return x[1]
    top.terminal, top.direction = True, -1

    t, x = 0.0, [h0, 0.0]
    while t < t_end:
        rising = x[1] > 0.0
        rhs = branch_rhs(1.0 if rising else -1.0) if setup == "balldrop" else user_rhs
        # The apex only while the ball rises: restarted at an apex with v = 0, SciPy would
        # find that apex again at once (a zero counts as a crossing).
        events = [ground, top] if setup != "user" and rising else [ground]
        sol = solve_ivp(rhs, (t, t_end), x, method=method, rtol=tol, atol=tol, events=events)
        if sol.status == 0:
            return calls[0], float(sol.y[0, -1])
        if sol.status != 1:
            return calls[0], float("nan")
        hit = 0 if len(sol.t_events[0]) else 1
        t = float(sol.t_events[hit][0])
        y, v = sol.y_events[hit][0]
        x = [0.0, -float(v)] if hit == 0 else [float(y), 0.0]
    return calls[0], float(x[0])


def measure(points, rounds):
    """Each point's result, then the least wall time of its whole runs in microseconds, in
    rounds: each round runs every point once, so that a point's runs are spread over the
    whole measurement and a spell in which the shared machine is slow cannot hold all of
    them. The collector is off during each run (as timeit has it)."""
    for point in points:
        point["evaluations"], point["y"] = point["run"]()
        point["us"] = float("inf")
    for _ in range(rounds):
        for point in points:
            gc.disable()
            start = time.perf_counter()
            point["run"]()
            seconds = time.perf_counter() - start
            gc.enable()
            point["us"] = min(point["us"], seconds * 1e6)


def cpu_model():
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as cpuinfo:
            for text in cpuinfo:
                if text.startswith("model name"):
                    return text.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def reach(rows, target):
    """The row of the loosest tolerance from which every tighter one meets the target."""
    for i, row in enumerate(rows):
        if all(abs(r["error"]) <= target for r in rows[i:]):
            return row
    return None


def tolerance_text(j):
    return "1e-%d" % (3 + j // 4) if j % 4 == 0 else "1e-%.2f" % (3 + j / 4)


def time_text(us):
    return "%.1f us" % us if us < 1000 else "%.2f ms" % (us / 1000)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    began = time.perf_counter()
    load = os.getloadavg()[0]
    date = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    lines = subprocess.run([sys.argv[1]], check=True, capture_output=True,
                           text=True).stdout.splitlines()
    harness_seconds = time.perf_counter() - began
    # "# y_150=... y_60=... g=... k=... h0=... Boost=... SUNDIALS=... compiler=...": the
    # exact heights at 150 s and 60 s, the drop's model as balldrop derives it, and the
    # versions.
    facts = dict(item.split("=") for item in lines[0][2:].split())
    exact = float(facts["y_150"])
    model = {name: float(facts[name]) for name in ("g", "k", "h0")}
    runs = {}  # (solver, setup) -> [row], in the order measured
    for text in lines[1:]:
        solver, setup, j, tol, evaluations, error, us, count = text.split()
        runs.setdefault((solver, setup), []).append(
            {"j": int(j), "tol": float(tol), "evaluations": int(evaluations),
             "error": float(error), "us": float(us), "runs": int(count)})
    scipy_began = time.perf_counter()
    # Every SciPy run, and the first fall alone, to 60 s, as the harness's "fall:" lines.
    points = []
    for method in SCIPY_METHODS:
        for setup in SCIPY_SETUPS:
            for j in LADDER:
                points.append({"key": (f"scipy-{method}", setup), "j": j, "t_end": T_END,
                               "exact": exact, "method": method, "setup": setup})
    for method in SCIPY_METHODS:
        for j in FALL_LADDER:
            points.append({"key": (f"fall:scipy-{method}", "user"), "j": j, "t_end": 60.0,
                           "exact": float(facts["y_60"]), "method": method, "setup": "user"})
    for point in points:
        point["tol"] = ladder_tolerance(point["j"])
        point["run"] = (lambda p: lambda: scipy_run(p["method"], p["tol"], model, p["setup"],
                                                    p["t_end"]))(point)
    with warnings.catch_warnings():
        # rtol below 100 eps is raised to it by SciPy, with a warning for each call.
        warnings.simplefilter("ignore", UserWarning)
        measure(points, RUNS)
    for point in points:
        runs.setdefault(point["key"], []).append(
            {"j": point["j"], "tol": point["tol"], "evaluations": point["evaluations"],
             "error": point["y"] - point["exact"], "us": point["us"], "runs": RUNS})
    scipy_seconds = time.perf_counter() - scipy_began

    versions = (f"Boost {facts['Boost']}, SUNDIALS {facts['SUNDIALS']}, SciPy "
                f"{scipy.__version__}, NumPy {np.__version__}, Python "
                f"{platform.python_version()}, compiler {facts['compiler']}")
    machine = (f"{cpu_model()}, {len(os.sched_getaffinity(0))} CPUs visible, shared (load "
               f"average {load:.1f} at the start)")
    out = []
    out.append(f"Measured {date} on {machine}")
    out.append(versions)
    out.append(f"The exact height at 150 s: {exact!r} m. The ladder: rtol = atol = "
               "10^(-3 - j/4), j = 0 .. 44.")
    out.append("Each cell: the loosest tolerance from which every tighter one meets the "
               "target at 150 s, and the")
    out.append("evaluations and the least wall time of whole runs there (\"never\": no such "
               "tolerance). The times: the")
    out.append(f"least of at least 20 runs and 50 ms (C++) or of {RUNS} runs (SciPy), each "
               "point's runs spread over")
    out.append("the whole measurement in rounds over all points.")
    width = 30
    out.append(f"{'solver':18}{'setup':10}" +
               "".join(f"{'target %g m' % t:>{width}}" for t in TARGETS))
    fall = {key: rows for key, rows in runs.items() if key[0].startswith("fall:")}
    main_runs = {key: rows for key, rows in runs.items() if not key[0].startswith("fall:")}
    order = sorted(main_runs, key=lambda key: (not key[0].startswith("balldrop"),
                                               key[0].split("-")[0], key[0],
                                               ("balldrop", "fresh", "user", "apex").index(key[1])))
    reached = {}
    for key in order:
        rows = sorted(main_runs[key], key=lambda r: r["j"])
        cells = [reach(rows, target) for target in TARGETS]
        reached[key] = cells
        text = f"{key[0]:18}{key[1]:10}"
        for cell in cells:
            if cell is None:
                text += f"{'never':>{width}}"
            else:
                cell_text = "%s %6d %10s" % (tolerance_text(cell["j"]), cell["evaluations"],
                                             time_text(cell["us"]))
                text += f"{cell_text:>{width}}"
        out.append(text)
    out.append("")
    out.append("The best peer in each setup, per target: the fewest evaluations; the least "
               "time")
    for setup in ("user", "apex", "balldrop"):
        for j, target in enumerate(TARGETS):
            text = f"  {setup if j == 0 else '':10}{'%g m:' % target:9}"
            cells = [(key[0], reached[key][j]) for key in order
                     if key[1] == setup and not key[0].startswith("balldrop") and reached[key][j]]
            if not cells:
                out.append(text + "never")
                continue
            fewest = min(cells, key=lambda c: c[1]["evaluations"])
            fastest = min(cells, key=lambda c: c[1]["us"])
            out.append(text + f"{fewest[0]} {fewest[1]['evaluations']}; "
                       f"{fastest[0]} {time_text(fastest[1]['us'])}")
    out.append("")
    out.append("The first fall alone, to 60 s, one smooth piece without an event (setups "
               "coincide): solver, tolerance,")
    out.append("evaluations, error at 60 s (m), least wall time")
    for key, rows in fall.items():
        for row in rows:
            out.append(f"  {key[0][len('fall:'):]:18}{tolerance_text(row['j']):9}"
                       f"{row['evaluations']:6d} {row['error']:12.3e} {time_text(row['us']):>10}")
    out.append("")
    out.append(f"(the C++ harness took {harness_seconds:.0f} s, SciPy's runs "
               f"{scipy_seconds:.0f} s; SciPy raises an rtol below 100 eps = 2.2e-14 to it)")
    print("\n".join(out))
    if len(sys.argv) == 3:
        folder = sys.argv[2]
        with open(os.path.join(folder, "peers.txt"), "w", encoding="utf-8") as text:
            text.write("\n".join(out) + "\n")
        with open(os.path.join(folder, "peers.csv"), "w", encoding="utf-8") as table:
            table.write(f"# tools/peers.py, measured {date} on {machine}\n")
            table.write(f"# {versions}\n")
            table.write(CSV_HEADER + "\n")
            for key in order:
                for r in sorted(main_runs[key], key=lambda r: r["j"]):
                    table.write(f"{key[0]},{key[1]},{r['j']},{r['tol']!r},{r['evaluations']},"
                                f"{r['error']!r},{r['us']!r},{r['runs']}\n")


if __name__ == "__main__":
    main()
