#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The Python module's speed, a measurement and not a test: the module's run of the
# program's drop at the defaults against the program's step sequence writing the same
# 13 doubles a step into a preallocated C++ buffer of the module's layout (the benchmark
# BM_simulate_into_rows), and the same leapfrog written as a plain Python loop. Each the
# least of repeated runs; prints the times and the ratios.
#   PYTHONPATH=build/python python3 bench/python_bench.py build/bench/balldrop_bench [REPEATS]
import json
import math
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
