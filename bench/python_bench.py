#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The Python module's speed, a measurement and not a test. Two runs, each beside the C++
# case of balldrop_bench that gives the same rows and columns:
# - the module's run of the program's drop at the defaults against the program's step
#   sequence writing the same 13 doubles a step into a preallocated C++ buffer of the
#   module's layout (BM_simulate_into_rows), and the same leapfrog as a plain Python loop;
# - run_adaptive("dop853", 1e-6, 1e-6) against the same run through the engine's run_drop
#   in the module's layout (BM_one_run_into_rows/dop853_tol1e_6): the rows of its
#   steps and events with their six columns, the exact trajectory made for the run and
#   evaluated at each row, the events' times (goal: within 1.5 times the C++ run).
# Each time is the least and the median of REPEATS repetitions, a repetition the mean time
# of many calls (for C++ Google Benchmark's, of at least 0.05 s); a repetition of the C++
# side and one of Python's in turn, on one CPU, so that both meet the same load of a
# shared machine.
# The ratios are of the least. With --instructions, the second pair is also counted in
# instructions under callgrind, which repeat where times scatter: a warm run of each, the
# C++ one with its options read and checked.
# Then the memory of one large adaptive run, once, in a fresh interpreter: its peak
# resident memory above the interpreter's own (the module imported) against the bytes of
# the rows it returns, which the module writes straight into their array when their
# number is known (goal: within 1.2 times the rows).
#   PYTHONPATH=build/python python3 bench/python_bench.py build/bench/balldrop_bench [REPEATS] [--instructions]
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import balldrop

# Both sides on one and the same CPU, where the system lets a process choose (the
# benchmark inherits it): a process moved between the CPUs of a shared machine meets
# their different loads and caches.
if hasattr(os, "sched_setaffinity"):
    os.sched_setaffinity(0, {max(os.sched_getaffinity(0))})

args = [a for a in sys.argv[1:] if a != "--instructions"]
bench = args[0]
repeats = int(args[1]) if len(args) > 1 else 20


def mean_time(f, calls):
    """The mean time of calls calls of f, s."""
    start = time.perf_counter()
    for _ in range(calls):
        f()
    return (time.perf_counter() - start) / calls


def python_leapfrog():
    """The program's leapfrog for the ball with drag alone, as a Python loop over steps:
    kick with the drag at the half-step velocity, kick with gravity, drift, mirror."""
    ball = balldrop.Ball()
    k, g, dt = ball.k, ball.g, 0.005
    y, v = ball.h0, -0.5 * g * dt
    ys = [0.0] * 30000
    for ts in range(30000):
        if y <= 0.0:
            y, v = -y, -v
        ys[ts] = y
        v = v - k * v * abs(v) * dt
        v = v + g * dt
        y = y + v * dt
    return ys


def adaptive():
    return balldrop.run_adaptive("dop853", 1e-6, 1e-6)


# One repetition of each side in turn: the load of the other users of a shared machine
# changes from second to second, and both sides of a ratio are to meet the same.
CASES = {"BM_simulate_into_rows": (balldrop.run, 20),
         "BM_one_run_into_rows/dop853_tol1e_6": (adaptive, 2000)}
UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}
times = {name: ([], []) for name in CASES}
for _ in range(repeats):
    out = subprocess.run([bench, "--benchmark_filter=" + "|".join(f"{c}$" for c in CASES),
                          "--benchmark_min_time=0.05", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    for b in json.loads(out)["benchmarks"]:
        times[b["run_name"]][0].append(b["real_time"] * UNIT[b["time_unit"]])
    for name, (f, calls) in CASES.items():
        times[name][1].append(mean_time(f, calls))
loop = [mean_time(python_leapfrog, 1) for _ in range(max(3, repeats // 5))]


def line(what, values, baseline):
    least = min(values)
    print(f"{what:46s} {least * 1e6:8.1f} us {statistics.median(values) * 1e6:8.1f} us   "
          f"{least / min(baseline):.2f}")


print(f"{'':46s} {'least':>11s} {'median':>11s}   ratio of the least")
simulate, module = times["BM_simulate_into_rows"]
line("simulate into one row-major buffer (C++)", simulate, simulate)
line("balldrop.run() (the module)", module, simulate)
line("the leapfrog as a plain Python loop", loop, simulate)
one_run, run_adaptive = times["BM_one_run_into_rows/dop853_tol1e_6"]
line(f"run_drop, dop853 at 1e-6, {len(adaptive()['t'])} rows (C++)", one_run, one_run)
line("balldrop.run_adaptive('dop853', 1e-6, 1e-6)", run_adaptive, one_run)


def instructions(command, case=None):
    """The instructions callgrind counts for command, a list: all of them, or with case,
    a benchmark case's function, that function's, inclusive. Python hashes its strings the
    same way on every run (PYTHONHASHSEED=0), so that its dicts and sets do the same work
    from run to run."""
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "cg.out")
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", *command],
                       check=True, capture_output=True, env=dict(os.environ, PYTHONHASHSEED="0"))
        if case is None:
            totals = subprocess.run(["callgrind_annotate", out], check=True, capture_output=True,
                                    text=True).stdout
            return next(int(line.split()[0].replace(",", "")) for line in totals.splitlines()
                        if "PROGRAM TOTALS" in line)
        lines = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", out],
                               check=True, capture_output=True, text=True).stdout.splitlines()
        return next(int(line.split()[0].replace(",", "")) for line in lines
                    if f"{case}(benchmark::State&" in line)


# A warm run's instructions: the difference of two counts, 3 and 1 repetitions of the C++
# case, 3300 and 300 calls in Python (whose start alone scatters by millions), over the
# runs between them.
if "--instructions" in sys.argv[1:]:
    one = [bench, "--benchmark_filter=BM_one_run_into_rows/dop853_tol1e_6$",
           "--benchmark_min_time=0.000001"]
    cxx_runs = [instructions([*one, f"--benchmark_repetitions={r}"], "BM_one_run_into_rows")
                for r in (1, 3)]
    calls = ("import balldrop, sys\n"
             "for _ in range(int(sys.argv[1])): balldrop.run_adaptive('dop853', 1e-6, 1e-6)")
    py_runs = [instructions([sys.executable, "-c", calls, str(n)]) for n in (300, 3300)]
    cxx_count = (cxx_runs[1] - cxx_runs[0]) / 2
    py_count = (py_runs[1] - py_runs[0]) / 3000
    print(f"instructions of a warm run: run_drop (C++) {cxx_count:,.0f}, run_adaptive "
          f"{py_count:,.0f}   {py_count / cxx_count:.2f}")

# In the child: its peak resident memory (VmHWM) after the import and after the run, and
# the bytes of the arrays the run returned (the columns are views of one array of rows).
MEMORY_CHILD = """
import json
import balldrop

def peak():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024

before = peak()
out = balldrop.run_adaptive("dop853", 1e-6, 1e-6, every=1.5e-5)
after = peak()
arrays = {}
for value in out.values():
    if hasattr(value, "nbytes"):
        whole = value if value.base is None else value.base
        arrays[id(whole)] = whole.nbytes
print(json.dumps({"before": before, "after": after, "nbytes": sum(arrays.values()),
                  "rows": len(out["t"])}))
"""
if os.path.exists("/proc/self/status"):
    child = subprocess.run([sys.executable, "-c", MEMORY_CHILD], check=True,
                           capture_output=True, text=True)
    m = json.loads(child.stdout)
    used = m["after"] - m["before"]
    print(f"run_adaptive('dop853', 1e-6, 1e-6, every=1.5e-5): {m['rows']} rows, "
          f"{m['nbytes'] / 1e6:.0f} MB returned, peak {used / 1e6:.0f} MB above the "
          f"interpreter's {m['before'] / 1e6:.0f} MB   {used / m['nbytes']:.2f} (goal 1.2)")
else:
    print("peak memory of a large run: not measured (no /proc/self/status)")
