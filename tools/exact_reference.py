#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# An independent model of the exact drop for the tests: the closed form of the fall with
# quadratic drag and bounces evaluated in 60-digit arithmetic (mpmath; Debian's
# python3-mpmath), from the doubles the program's model holds (v_term, g, h0, e), so that
# what it measures is the double evaluation of the closed form alone.
#   python3 tools/exact_reference.py [--restitution E] V_TERM G H0 UNTIL T...
# V_TERM and G as C's %a prints them (or decimal). Prints the number of contacts up to
# UNTIL, the first, the 33rd and the last contact and apex, and y, v at each T. With a
# coefficient of restitution E < 1 each rise leaves at E times the speed of its contact,
# and it prints the rest time too: the contacts one by one until a flight lasts less
# than 1e-20 s, then the rest of the series as ballistic flights, 2 w E^j/|g|, whose
# drag correction (of relative order (w/v_term)^2, below 1e-40 there) it leaves out.
import sys

from mpmath import mp, mpf, sqrt, atan, tan, tanh, cosh, log, cos, acosh, exp

mp.dps = 60

args = sys.argv[1:]
e = mpf(1)
if args[:1] == ["--restitution"]:
    e = mpf(float(args[1]))
    args = args[2:]


def number(text):
    return mpf(float.fromhex(text)) if "0x" in text else mpf(float(text))


v_term, g, h0, until = (number(a) for a in args[0:4])
times = [number(a) for a in args[4:]]
g_abs = -g
c = g_abs / v_term          # 1/s
inv_k = v_term**2 / g_abs   # the drag length, m

# The bounces: a fall from rest at H lasts acosh(exp(H k))/c and ends at
# v_term sqrt(1 - exp(-2 H k)); the rise with speed w = e u lasts atan(w/v_term)/c and
# stops at ln(1 + (w/v_term)^2)/(2k).
bounces = []
t_rest = None
t_start, H = mpf(0), h0
while True:
    t_contact = t_start + acosh(exp(H / inv_k)) / c
    if t_contact > until:
        break
    u = v_term * sqrt(1 - exp(-2 * H / inv_k))
    w = e * u
    t_apex = t_contact + atan(w / v_term) / c
    y_apex = inv_k / 2 * log(1 + (w / v_term) ** 2)
    bounces.append((t_contact, u, t_apex, y_apex, w))
    t_start, H = t_apex, y_apex
    if e < 1 and 2 * w / g_abs < mpf("1e-20"):
        t_rest = t_contact + 2 * w / (g_abs * (1 - e))
        break


def at(t):
    if t_rest is not None and t >= t_rest:
        return mpf(0), mpf(0)
    past = [b for b in bounces if b[0] <= t]
    if not past:
        tau, H = t, h0
    else:
        t_contact, u, t_apex, y_apex, w = past[-1]
        if t < t_apex:
            phi = atan(w / v_term)
            arg = phi - c * (t - t_contact)
            return inv_k * log(cos(arg) / cos(phi)), v_term * tan(arg)
        tau, H = t - t_apex, y_apex
    return H - inv_k * log(cosh(c * tau)), -v_term * tanh(c * tau)


print("contacts", len(bounces))
if t_rest is not None:
    print("t_rest", mp.nstr(t_rest, 25))
for i in sorted({0, 32, len(bounces) - 1}):
    if 0 <= i < len(bounces):
        print("bounce", i, " ".join(mp.nstr(x, 25) for x in bounces[i]))
for t in times:
    y, v = at(t)
    print("t", mp.nstr(t, 10), "y", mp.nstr(y, 25), "v", mp.nstr(v, 25))
