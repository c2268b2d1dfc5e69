#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The Python module's speed, a measurement and not a test: the module's run of the
# program's drop at the defaults against the program's step sequence writing the same
# 13 doubles a step into a preallocated C++ buffer of the module's layout (the benchmark
# BM_simulate_into_rows), and the same leapfrog written as a plain Python loop. Each the
# least of repeated runs; prints the times and the ratios. Then the memory of one large
# adaptive run, once, in a fresh interpreter: its peak resident memory above the
# interpreter's own (the module imported) against the bytes of the rows it returns, which
# the module writes straight into their array when their number is known (goal: within
# 1.2 times the rows).
#   PYTHONPATH=build/python python3 bench/python_bench.py build/bench/balldrop_bench [REPEATS]
import json
import math
import os
import subprocess
import sys
import time

import balldrop

bench = sys.argv[1]
repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 20


def least(f, n):
    best = math.inf
    for _ in range(n):
        start = time.perf_counter()
        f()
        best = min(best, time.perf_counter() - start)
    return best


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


out = subprocess.run([bench, "--benchmark_filter=BM_simulate_into_rows$",
                      f"--benchmark_repetitions={repeats}", "--benchmark_format=json"],
                     check=True, capture_output=True, text=True).stdout
runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
baseline = min(b["real_time"] for b in runs) * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[runs[0]["time_unit"]]
module = least(balldrop.run, repeats)
loop = least(python_leapfrog, max(3, repeats // 5))
print(f"simulate into one row-major buffer (C++)  {baseline * 1e6:10.0f} us   1.00")
print(f"balldrop.run() (the module)               {module * 1e6:10.0f} us   {module / baseline:.2f}")
print(f"the leapfrog as a plain Python loop       {loop * 1e6:10.0f} us   {loop / baseline:.2f}")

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
