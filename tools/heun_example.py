#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# A scheme of one's own against the exact trajectory and the program's scheme, with the
# balldrop module: Heun's method written here in Python on the drop's right-hand side,
# beside leapfrog as the program runs it, both against the exact drop, before the first
# ground contact (where the drop is smooth) and at halved steps. Draws the errors over
# time and against the step into OUT (default heun_example.png) and prints the orders.
#   python3 tools/heun_example.py [OUT]
import math
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import balldrop  # noqa: E402

OUT = sys.argv[1] if len(sys.argv) > 1 else "heun_example.png"
BALL = balldrop.Ball()
T = 60.0  # s: before the first contact at 69.5 s


def heun(dt, steps):
    """Heun's method, y and v at whole steps: a predictor step of Euler, then the mean of
    the slopes at both ends. Second order."""
    y = np.empty(steps + 1)
    v = np.empty(steps + 1)
    y[0], v[0] = BALL.h0, 0.0
    for n in range(steps):
        a1 = float(balldrop.rhs(v[n], BALL))
        v_end = v[n] + dt * a1
        a2 = float(balldrop.rhs(v_end, BALL))
        y[n + 1] = y[n] + dt / 2 * (v[n] + v_end)
        v[n + 1] = v[n] + dt / 2 * (a1 + a2)
    return y


dts = [0.04, 0.02, 0.01, 0.005]
rows = []
for dt in dts:
    steps = round(T / dt)
    t = np.arange(steps + 1) * dt
    y_exact, _ = balldrop.exact(t, BALL, T)
    e_heun = heun(dt, steps) - y_exact
    program = balldrop.run_scheme("leapfrog", "mirror", dt, T, BALL)
    e_leapfrog = program["y"] - program["y_exact"]
    rows.append((dt, t, e_heun, e_leapfrog))

print("dt        Heun at 60 s   order   leapfrog at 60 s   order")
for i, (dt, _, eh, el) in enumerate(rows):
    oh = ol = ""
    if i:
        oh = "%.3f" % math.log2(abs(rows[i - 1][2][-1] / eh[-1]))
        ol = "%.3f" % math.log2(abs(rows[i - 1][3][-1] / el[-1]))
    print("%-8g  %12.4e  %6s  %16.4e  %6s" % (dt, eh[-1], oh, el[-1], ol))

fig, (left, right) = plt.subplots(1, 2, figsize=(13, 5.2))
for dt, t, eh, el in rows:
    left.plot(t[1:], np.abs(el[1:]), lw=1.5, label=f"leapfrog, dt = {dt:g} s")
for dt, t, eh, el in rows:
    left.plot(t[1:], np.abs(eh[1:]), lw=1.5, ls="--", label=f"Heun (Python), dt = {dt:g} s")
left.set_yscale("log")
left.set_xlabel("t (s)")
left.set_ylabel("|y - y_exact| (m)")
left.set_title("The error over time, to 60 s (before the first contact);\n"
               "Heun's changes sign near 29 s")
left.legend(fontsize=8, ncol=2)
left.grid(True, which="both", alpha=0.3)

steps = np.array(dts)
right.loglog(steps, [abs(r[3][-1]) for r in rows], "o-", color="black", label="leapfrog (the program's)")
right.loglog(steps, [abs(r[2][-1]) for r in rows], "s--", color="#0072b2", label="Heun (Python)")
# The reference slopes a little below the data, so that both stay in sight.
right.loglog(steps, 0.4 * abs(rows[0][3][-1]) * steps / steps[0], color="#999999", lw=3,
             zorder=0, label="slope 1 (below the data)")
right.loglog(steps, 0.4 * abs(rows[0][2][-1]) * (steps / steps[0]) ** 2, color="#999999", lw=3,
             ls=":", zorder=0, label="slope 2 (below the data)")
right.set_xlabel("time step dt (s)")
right.set_ylabel("|y - y_exact| at 60 s (m)")
right.set_title("The error against the step: the orders")
right.legend()
right.grid(True, which="both", alpha=0.3)
fig.suptitle("A scheme of one's own beside the program's, against the exact drop, from the doubles")
fig.tight_layout()
fig.savefig(OUT, dpi=100)
print("wrote", OUT)
