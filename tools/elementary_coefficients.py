#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The constants and polynomial coefficients of sim/elementary.cpp, printed as its literals.

The splits of ln 2 and pi/2 for the range reductions: the leading part with 42 (ln 2) or
33 bits (each of the first two of pi/2), so that its product with the integer of the
reduction is exact, and the rest rounded to the nearest double; the arctangents of the
reduction points as the nearest double and the rest.

Each polynomial approximates the part of a function's series after its leading terms, on
the interval its argument is reduced to, by mpmath's Chebyshev fit in 60 digits (near the
minimax polynomial); each coefficient is then rounded to the nearest double. The printed
error is the fit's worst absolute error on the interval, before that rounding.
    /usr/bin/python3 tools/elementary_coefficients.py
"""
import mpmath as mp

mp.mp.dps = 60


def exp_tail(r):
    # (e^r - 1 - r - r^2/2) / r^3
    return mp.mpf(1) / 6 if r == 0 else (mp.expm1(r) - r - r * r / 2) / r**3


def log_tail(z):
    # With s^2 = z: (2 atanh(s) - 2 s) / s^3, so that log1p(f) = 2s + s z P(z)
    if z == 0:
        return mp.mpf(2) / 3
    s = mp.sqrt(z)
    return (2 * mp.atanh(s) - 2 * s) / (s * z)


def atan_tail(z):
    # With t^2 = z: (atan(t) - t) / t^3
    if z == 0:
        return -mp.mpf(1) / 3
    t = mp.sqrt(z)
    return (mp.atan(t) - t) / (t * z)


def sin_tail(z):
    # With r^2 = z: (sin(r) - r) / r^3
    if z == 0:
        return -mp.mpf(1) / 6
    r = mp.sqrt(z)
    return (mp.sin(r) - r) / (r * z)


def cos_tail(z):
    # With r^2 = z: (cos(r) - 1 + z/2) / z^2
    if z == 0:
        return mp.mpf(1) / 24
    return (mp.cos(mp.sqrt(z)) - 1 + z / 2) / (z * z)


def log_cosh_tail(z):
    # With x^2 = z: (ln cosh x - z/2) / z^2
    if z == 0:
        return -mp.mpf(1) / 12
    return (mp.log(mp.cosh(mp.sqrt(z))) - z / 2) / (z * z)


FITS = [
    # name, function, interval, number of coefficients
    ("exp_tail", exp_tail, (-mp.log(2) / 2, mp.log(2) / 2), 11),
    ("log_tail", log_tail, (0, ((mp.sqrt(2) - 1) / (mp.sqrt(2) + 1)) ** 2), 8),
    ("atan_tail", atan_tail, (0, mp.mpf(7) / 16 * mp.mpf(7) / 16), 13),
    ("sin_tail", sin_tail, (0, (mp.pi / 4) ** 2), 7),
    ("cos_tail", cos_tail, (0, (mp.pi / 4) ** 2), 7),
    ("log_cosh_tail", log_cosh_tail, (0, mp.mpf(1) / 4), 11),
]


def leading(v, bits):
    """v rounded to its leading bits."""
    quantum = mp.mpf(2) ** (mp.floor(mp.log(abs(v), 2)) + 1 - bits)
    return mp.nint(v / quantum) * quantum


def constants():
    ln2 = mp.log(2)
    ln2_hi = leading(ln2, 42)
    pio2 = mp.pi / 2
    pio2_1 = leading(pio2, 33)
    pio2_2 = leading(pio2 - pio2_1, 33)
    values = [("ln2_hi", ln2_hi), ("ln2_lo", ln2 - ln2_hi), ("inv_ln2", 1 / ln2),
              ("pio2_1", pio2_1), ("pio2_2", pio2_2), ("pio2_3", pio2 - pio2_1 - pio2_2),
              ("two_over_pi", 2 / mp.pi), ("sqrt_half", mp.sqrt(mp.mpf(1) / 2))]
    for name, v in [("atan_half", mp.atan(mp.mpf(1) / 2)), ("pi_4", mp.pi / 4),
                    ("atan_three_halves", mp.atan(mp.mpf(3) / 2)), ("pi_2", pio2)]:
        hi = mp.mpf(float(v))
        values += [(name + "_hi", hi), (name + "_lo", v - hi)]
    for name, v in values:
        print(f"constexpr double {name} = {float(v).hex()};  // {float(v)!r}")


def main():
    constants()
    for name, f, (a, b), n in FITS:
        coefficients, error = mp.chebyfit(f, [a, b], n, error=True)
        print(f"// {name} on [{mp.nstr(a, 6)}, {mp.nstr(b, 6)}]: fit error {mp.nstr(error, 3)}")
        print(f"constexpr double {name}[] = {{")
        # Lowest degree first, as the evaluation in sim/elementary.cpp reads them.
        for c in reversed(coefficients):
            print(f"    {float(c)!r},")
        print("};")


if __name__ == "__main__":
    main()
