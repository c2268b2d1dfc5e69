// SPDX-License-Identifier: MIT
// The engine's elementary functions: exact reductions, polynomials on the reduced interval
// and sums of two doubles, so that each result rounds once at the end.
#include "sim/elementary.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "sim/exact_arithmetic.h"

namespace balldrop {
namespace elementary {

namespace {

// For the few helpers that every row of a run's exact columns goes through: inlined into
// their callers, they cost a tenth less there. Inlining changes no operation, and no bit.
#if defined(__GNUC__)
#define BALLDROP_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define BALLDROP_ALWAYS_INLINE inline
#endif

// The constants and coefficients below are printed by tools/elementary_coefficients.py
// (mpmath in 60 digits): split constants whose leading part times the integer of a
// reduction is exact, and each polynomial's coefficients, lowest degree first.
constexpr double ln2_hi = 0x1.62e42fefa3800p-1;                 // 0.6931471805598903
constexpr double ln2_lo = 0x1.ef35793c76730p-45;                // 5.497923018708371e-14
constexpr double inv_ln2 = 0x1.71547652b82fep+0;                // 1.4426950408889634
constexpr double pio2_1 = 0x1.921fb54400000p+0;                 // 1.5707963267341256
constexpr double pio2_2 = 0x1.0b4611a600000p-34;                // 6.077100506303966e-11
constexpr double pio2_3 = 0x1.3198a2e037073p-69;                // 2.0222662487959506e-21
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;            // 0.6366197723675814
constexpr double sqrt_half = 0x1.6a09e667f3bcdp-1;              // 0.7071067811865476
constexpr double atan_half_hi = 0x1.dac670561bb4fp-2;           // 0.4636476090008061
constexpr double atan_half_lo = 0x1.a2b7f222f65e2p-56;          // 2.2698777452961687e-17
constexpr double pi_4_hi = 0x1.921fb54442d18p-1;                // 0.7853981633974483
constexpr double pi_4_lo = 0x1.1a62633145c07p-55;               // 3.061616997868383e-17
constexpr double atan_three_halves_hi = 0x1.f730bd281f69bp-1;   // 0.982793723247329
constexpr double atan_three_halves_lo = 0x1.007887af0cbbdp-56;  // 1.3903311031230998e-17
constexpr double pi_2_hi = 0x1.921fb54442d18p+0;                // 1.5707963267948966
constexpr double pi_2_lo = 0x1.1a62633145c07p-54;               // 6.123233995736766e-17

// exp_tail on [-0.346574, 0.346574]: fit error 9.95e-20
constexpr double exp_tail[] = {
    0.16666666666666666,    0.04166666666666667,    0.008333333333333333,   0.0013888888888883752,
    0.00019841269841266418, 2.4801587325533363e-05, 2.7557319239947517e-06, 2.7557273661348637e-07,
    2.5052078014485868e-08, 2.0914679376583935e-09, 1.6084322823993442e-10,
};
// log_tail on [0, 0.0294373]: fit error 2.07e-18
constexpr double log_tail[] = {
    0.6666666666666666,  0.4000000000000088,  0.28571428570803614, 0.22222222391713917,
    0.18181795640132906, 0.15386239702814658, 0.13268773138656886, 0.13086626147840102,
};
// atan_tail on [0, 0.191406]: fit error 1.59e-19
constexpr double atan_tail[] = {
    -0.3333333333333333,   0.1999999999999997,  -0.14285714285705997, 0.11111111110153861,
    -0.09090909033322568,  0.07692305624498978, -0.06666618822057546, 0.05881607126271881,
    -0.05255135806213889,  0.04701887666736345, -0.04037615888958563, 0.029171962357654856,
    -0.012516453095688529,
};
// sin_tail on [0, 0.61685]: fit error 1.16e-20
constexpr double sin_tail[] = {
    -0.16666666666666666,   0.008333333333333331,    -0.00019841269841265065,
    2.7557319219339167e-06, -2.5052106232447578e-08, 1.6058531618986147e-10,
    -7.586697117706918e-13,
};
// cos_tail on [0, 0.61685]: fit error 6.44e-22
constexpr double cos_tail[] = {
    0.041666666666666664,  -0.0013888888888888887,  2.4801587301584645e-05, -2.7557319221402824e-07,
    2.087675579108042e-09, -1.1470460887609959e-11, 4.7458719020432915e-14,
};

// log_cosh_tail on [0, 0.25]: fit error 4.22e-20
constexpr double log_cosh_tail[] = {
    -0.08333333333333333,    0.02222222222222218,   -0.006746031746025188,  0.002186948853204795,
    -0.0007386029476065822,  0.0002565803252094855, -9.098671802546706e-05, 3.275699663329992e-05,
    -1.1846295669099558e-05, 4.060516965751002e-06, -9.961853264009888e-07,
};

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// hi + lo, with |lo| at most half a unit in the last place of hi.
struct Dd {
  double hi, lo;
};

// a + b exactly, as the rounded sum and its error (Knuth).
Dd two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// The same for |a| >= |b| (Dekker).
Dd fast_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a in two halves of 26 bits (Veltkamp), |a| < 2^995.
Dd split(double a) {
  const double c = 134217729.0 * a;
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// a * b exactly, as the rounded product and its error (Dekker).
Dd two_prod(double a, double b) {
  const double p = a * b;
  const Dd x = split(a), y = split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

Dd add(Dd a, Dd b) {
  const Dd s = two_sum(a.hi, b.hi);
  return fast_two_sum(s.hi, s.lo + (a.lo + b.lo));
}

Dd neg(Dd a) { return {-a.hi, -a.lo}; }

// 2^e, -1022 <= e <= 1023, from its bits.
double power_of_two(int e) {
  const std::uint64_t bits = static_cast<std::uint64_t>(e + 1023) << 52;
  double p = 0.0;
  std::memcpy(&p, &bits, sizeof p);
  return p;
}

// a 2^e, -2044 <= e <= 2046, exact where the result is a normal double: by two factors.
double scaled(double a, int e) {
  if (e >= -1022 && e <= 1023) return a * power_of_two(e);
  const int half = e / 2;
  return a * power_of_two(half) * power_of_two(e - half);
}

Dd scale(Dd a, int e) { return {scaled(a.hi, e), scaled(a.lo, e)}; }

// a = m 2^e with m in [1/2, 1), a > 0 finite: the exponent from the bits.
double fraction_exponent(double a, int& e) {
  int shift = 0;
  if (a < 0x1p-1022) {
    a = a * 0x1p54;
    shift = 54;
  }
  std::uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  e = static_cast<int>(bits >> 52) - 1022 - shift;
  bits = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1022} << 52);
  double m = 0.0;
  std::memcpy(&m, &bits, sizeof m);
  return m;
}

// a / b, b.hi != 0.
Dd div(Dd a, Dd b) {
  const double q = a.hi / b.hi;
  const Dd p = two_prod(q, b.hi);
  const double r = (((a.hi - p.hi) - p.lo) + a.lo - q * b.lo) / b.hi;
  return fast_two_sum(q, r);
}

// The square root of a, a.hi > 0.
Dd sqrt(Dd a) {
  const double s = std::sqrt(a.hi);
  const Dd p = two_prod(s, s);
  return fast_two_sum(s, (((a.hi - p.hi) - p.lo) + a.lo) / (2.0 * s));
}

double value(Dd a) { return a.hi + a.lo; }

// The polynomial c[0] + c[1] z + ... by Horner's rule.
template <std::size_t n>
double polynomial(const double (&c)[n], double z) {
  double p = c[n - 1];
  for (std::size_t i = n - 1; i-- > 0;) p = p * z + c[i];
  return p;
}

// v rounded to the nearest integer, |v| < 2^51: adding 1.5 * 2^52 leaves no fraction.
double nearest(double v) {
  constexpr double shift = 6755399441055744.0;
  return (v + shift) - shift;
}

// e^r - 1 for r = r.hi + r.lo, |r| <= ln(2)/2 and a little:
// r + r^2/2 + r^3 Q(r), with r^2/2 exact in two doubles.
BALLDROP_ALWAYS_INLINE Dd expm1_reduced(Dd r) {
  const Dd sq = two_prod(r.hi, r.hi);
  const Dd s = two_sum(r.hi, 0.5 * sq.hi);
  const double tail = r.hi * sq.hi * polynomial(exp_tail, r.hi);
  return fast_two_sum(s.hi, s.lo + (r.lo + (0.5 * sq.lo + (r.hi * r.lo + tail))));
}

// x = k ln 2 + r, |r| <= ln(2)/2, |x| < 2^51: k ln2_hi is exact, and so is x less it
// (the two are within a factor 2 of each other when k != 0).
struct Reduced {
  int k;
  Dd r;
};
Reduced reduce_ln2(double x) {
  const double k = nearest(x * inv_ln2);
  return {static_cast<int>(k), two_sum(x - k * ln2_hi, -(k * ln2_lo))};
}

// e^x as 2^k (hi + lo), x in [-746, 710].
Dd exp_parts(double x, int& k) {
  const Reduced red = reduce_ln2(x);
  const Dd em = expm1_reduced(red.r);
  const Dd e = fast_two_sum(1.0, em.hi);
  k = red.k;
  return {e.hi, e.lo + em.lo};
}

// e^x - 1 in two doubles, x in [-746, 709.8].
BALLDROP_ALWAYS_INLINE Dd expm1_dd(double x) {
  const Reduced red = reduce_ln2(x);
  const Dd em = expm1_reduced(red.r);
  if (red.k == 0) return em;
  // 2^k e^r - 1, with 2^k e^r in two doubles.
  const Dd e = fast_two_sum(1.0, em.hi);
  const Dd t = scale({e.hi, e.lo + em.lo}, red.k);
  const Dd s = two_sum(t.hi, -1.0);
  return fast_two_sum(s.hi, s.lo + t.lo);
}

// ln(1 + f) in two doubles for f = f.hi + f.lo, f.hi in [sqrt(1/2) - 1, sqrt(2) - 1]:
// ln(1 + f.hi) = f.hi - f.hi^2/2 + s (f.hi^2/2 + s^2 P(s^2)) with s = f.hi / (2 + f.hi)
// and f.hi^2/2 exact in two doubles, and the low part adds f.lo / (1 + f.hi).
BALLDROP_ALWAYS_INLINE Dd log1p_reduced(Dd f) {
  const double s = f.hi / (2.0 + f.hi);
  const double z = s * s;
  const Dd h = two_prod(f.hi, f.hi);
  const Dd d = two_sum(f.hi, -0.5 * h.hi);
  const double tail = s * (0.5 * h.hi + z * polynomial(log_tail, z)) - 0.5 * h.lo;
  return fast_two_sum(d.hi, d.lo + (tail + f.lo / (1.0 + f.hi)));
}

// ln(w.hi + w.lo) + extra ln 2 in two doubles, w.hi > 0 finite: w = 2^e (m + lo) with m
// in [sqrt(1/2), sqrt 2), so ln(1 + f) with f = (m - 1) + lo, m - 1 exact.
BALLDROP_ALWAYS_INLINE Dd log_dd(Dd w, int extra) {
  int e = 0;
  double m = fraction_exponent(w.hi, e);
  if (m < sqrt_half) {
    m = 2.0 * m;
    --e;
  }
  const double lo = w.lo == 0.0 ? 0.0 : scaled(w.lo, -e);
  const Dd log_m = log1p_reduced(two_sum(m - 1.0, lo));
  const double n = static_cast<double>(e + extra);
  return add({n * ln2_hi, n * ln2_lo}, log_m);
}

// ln(1 + d) in two doubles, d.hi > -1: directly where d.hi is in the reduced interval (so
// that a small d keeps its digits), else as the logarithm of 1 + d.
Dd log1p_dd(Dd d) {
  if (d.hi >= -0.2928 && d.hi <= 0.4142) return log1p_reduced(d);
  const Dd w = two_sum(1.0, d.hi);
  return log_dd(fast_two_sum(w.hi, w.lo + d.lo), 0);
}

double log_of(Dd w, int extra) { return value(log_dd(w, extra)); }

// The arctangent of t.hi + t.lo, |t| <= 7/16: t + t^3 A(t^2), with the low part's
// derivative 1/(1 + t^2).
Dd atan_reduced(Dd t) {
  const double z = t.hi * t.hi;
  return fast_two_sum(t.hi, t.lo / (1.0 + z) + t.hi * z * polynomial(atan_tail, z));
}

// x = n pi/2 + r, with n mod 4 in quadrant and |r| <= pi/4 (a little more from rounding).
// For |x| < 2^19 pi/2, n pio2_1 and n pio2_2 are exact, x - n pio2_1 too (within a factor
// 2 of each other), and pi/2 is split to 2^-119 of itself. NaN beyond.
struct Quadrant {
  int quadrant;
  Dd r;
};
Quadrant reduce_pio2(double x) {
  if (std::fabs(x) <= pi_4_hi) return {0, {x, 0.0}};
  if (!(std::fabs(x) < 823549.6)) return {0, {nan, nan}};
  const double n = nearest(x * two_over_pi);
  const Dd b = two_sum(x - n * pio2_1, -(n * pio2_2));
  const int q = static_cast<int>(n) % 4;
  return {q < 0 ? q + 4 : q, fast_two_sum(b.hi, b.lo - n * pio2_3)};
}

// sin, cos - 1 and cos of r.hi + r.lo, |r| <= pi/4 and a little: r + r^3 S(r^2) and
// 1 - r^2/2 + r^4 C(r^2), with the low part's first term.
Dd sin_reduced(Dd r) {
  const double z = r.hi * r.hi;
  return fast_two_sum(r.hi, r.lo * (1.0 - 0.5 * z) + r.hi * z * polynomial(sin_tail, z));
}
Dd cos_minus_one_reduced(Dd r) {
  const Dd z = two_prod(r.hi, r.hi);
  const double tail = z.hi * z.hi * polynomial(cos_tail, z.hi) - r.hi * r.lo;
  return fast_two_sum(-0.5 * z.hi, -0.5 * z.lo + tail);
}
Dd cos_reduced(Dd r) {
  const Dd z = two_prod(r.hi, r.hi);
  const Dd s = fast_two_sum(1.0, -0.5 * z.hi);
  const double tail = z.hi * z.hi * polynomial(cos_tail, z.hi) - 0.5 * z.lo - r.hi * r.lo;
  return fast_two_sum(s.hi, s.lo + tail);
}

// sin and cos of x in two doubles, |x| < 2^19 pi/2.
struct SinCos {
  Dd sin, cos;
};
SinCos sin_cos(double x) {
  const Quadrant q = reduce_pio2(x);
  const Dd s = sin_reduced(q.r), c = cos_reduced(q.r);
  switch (q.quadrant) {
    case 0:
      return {s, c};
    case 1:
      return {c, neg(s)};
    case 2:
      return {neg(s), neg(c)};
    default:
      return {neg(c), s};
  }
}

// a * b in two doubles, b in two.
Dd times(double a, Dd b) {
  const Dd p = two_prod(a, b.hi);
  return fast_two_sum(p.hi, p.lo + a * b.lo);
}

}  // namespace

double exp(double x) {
  if (x != x) return x;
  if (x > 709.8) return inf;
  if (x < -746.0) return 0.0;
  int k = 0;
  const Dd e = exp_parts(x, k);
  return scaled(value(e), k);
}

double expm1(double x) {
  if (x != x) return x;
  if (x > 709.8) return inf;
  if (x < -40.0) return -1.0;  // e^x below 2^-57: -1 + e^x rounds to -1
  return value(expm1_dd(x));
}

namespace {

// log_cosh_tanh with only the parts asked for evaluated: the same operations in the same
// order for each, so the same bits whether one part is asked for or both. The part not
// asked for is left as a placeholder.
template <bool want_log_cosh, bool want_tanh>
LogCoshTanh log_cosh_tanh_parts(double x) {
  // Even and odd: from |x|, the tangent's sign x's (a time just before an apex, from the
  // velocity's half step before the start, has x < 0).
  const double a = std::fabs(x);
  if (a != a) return {a, a};
  LogCoshTanh r{0.5 * (a * a), a};  // below 2^-27, a^2/2 - a^4/12 and a - a^3/3 round so
  if (a > 40.0) {
    // e^-2a below 2^-115: ln cosh a is a - ln 2 to far below a rounding, tanh a is 1.
    if constexpr (want_log_cosh) r.log_cosh = value(add({a, 0.0}, {-ln2_hi, -ln2_lo}));
    r.tanh = 1.0;
  } else if (a >= 0x1p-27) {
    // With m = e^-2a - 1: cosh a = e^a (1 + m/2), tanh a = -m / (2 + m).
    const Dd m = expm1_dd(-2.0 * a);
    if constexpr (want_tanh) {
      const Dd two_m = fast_two_sum(2.0, m.hi);
      r.tanh = value(div(neg(m), {two_m.hi, two_m.lo + m.lo}));
    }
    if constexpr (want_log_cosh) {
      if (a <= 0.5) {
        // a + ln(1 + m/2) cancels to a^2/2 - ...: here a^2/2 + a^4 L(a^2), a^2 exact.
        const Dd z = two_prod(a, a);
        r.log_cosh = 0.5 * z.hi + (0.5 * z.lo + z.hi * z.hi * polynomial(log_cosh_tail, z.hi));
      } else {
        r.log_cosh = value(add({a, 0.0}, log1p_dd({0.5 * m.hi, 0.5 * m.lo})));
      }
    }
  }
  if (x < 0.0) r.tanh = -r.tanh;
  return r;
}

// log_ratio_tan with only the parts asked for evaluated, as log_cosh_tanh_parts.
template <bool want_log_ratio, bool want_tan>
LogRatioTan log_ratio_tan_parts(double x, double s) {
  LogRatioTan out{0.0, 0.0};
  // cos(phi - s) / cos phi = cos s + x sin s, tan(phi - s) = (x cos s - sin s) / that.
  // Within pi/4 the ratio's logarithm is ln(1 + d) of d = (cos s - 1) + x sin s itself,
  // which keeps its digits next to the contact, where it is small.
  if (std::fabs(s) <= pi_4_hi) {
    const Dd r{s, 0.0};
    const Dd sin = sin_reduced(r), cos_m1 = cos_minus_one_reduced(r);
    const Dd d = add(cos_m1, times(x, sin));
    if constexpr (want_log_ratio) out.log_ratio = value(log1p_dd(d));
    if constexpr (want_tan) {
      const Dd cos = fast_two_sum(1.0, cos_m1.hi);
      const Dd ratio = fast_two_sum(1.0, d.hi);
      const Dd n = add(times(x, {cos.hi, cos.lo + cos_m1.lo}), neg(sin));
      out.tan = value(div(n, {ratio.hi, ratio.lo + d.lo}));
    }
    return out;
  }
  const SinCos sc = sin_cos(s);
  const Dd ratio = add(sc.cos, times(x, sc.sin));
  if constexpr (want_log_ratio) out.log_ratio = value(log_dd(ratio, 0));
  if constexpr (want_tan) {
    const Dd n = add(times(x, sc.cos), neg(sc.sin));
    out.tan = value(div(n, ratio));
  }
  return out;
}

}  // namespace

LogCoshTanh log_cosh_tanh(double x) { return log_cosh_tanh_parts<true, true>(x); }
double log_cosh(double x) { return log_cosh_tanh_parts<true, false>(x).log_cosh; }
double tanh(double x) { return log_cosh_tanh_parts<false, true>(x).tanh; }

LogRatioTan log_ratio_tan(double x, double s) { return log_ratio_tan_parts<true, true>(x, s); }
double log_ratio(double x, double s) { return log_ratio_tan_parts<true, false>(x, s).log_ratio; }
double tan_minus(double x, double s) { return log_ratio_tan_parts<false, true>(x, s).tan; }

double log1p(double x) {
  if (x != x) return x;
  if (x < -1.0) return nan;
  if (x == -1.0) return -inf;
  if (x == inf) return inf;
  if (std::fabs(x) < 0x1p-54) return x;  // x - x^2/2 rounds to x
  return value(log1p_dd({x, 0.0}));
}

double acosh(double x) {
  if (x != x) return x;
  if (x < 1.0) return nan;
  if (x == 1.0) return 0.0;
  if (x == inf) return inf;
  // ln(2x - 1/(2x) ...): the 1/(4x^2) after ln 2x is below 2^-58 of it.
  if (x >= 0x1p28) return log_of({x, 0.0}, 1);
  // x^2 - 1 exactly in two doubles (x^2 - 1 rounds without error next to 1).
  const Dd sq = two_prod(x, x);
  const Dd d = two_sum(sq.hi, -1.0);
  return log_of(add({x, 0.0}, sqrt(fast_two_sum(d.hi, d.lo + sq.lo))), 0);
}

double asinh(double x) {
  const double a = std::fabs(x);
  if (a != a) return a;
  double s = a;  // below 2^-28, a - a^3/6 rounds to a
  if (a == inf) {
    s = inf;
  } else if (a >= 0x1p28) {
    s = log_of({a, 0.0}, 1);
  } else if (a >= 0x1p-28) {
    const Dd sq = two_prod(a, a);
    const Dd d = two_sum(1.0, sq.hi);
    s = log_of(add({a, 0.0}, sqrt(fast_two_sum(d.hi, d.lo + sq.lo))), 0);
  }
  return x < 0.0 ? -s : s;
}

double atan(double x) {
  const double a = std::fabs(x);
  if (a != a) return a;
  // atan a = atan c + atan((a - c) / (1 + a c)), c = 0, 1/2, 1, 3/2, or pi/2 - atan(1/a);
  // a - c is exact in each interval, and the reduced argument within 7/16.
  Dd base{0.0, 0.0}, t{a, 0.0};
  if (a > 0x1p60) {
    base = {pi_2_hi, pi_2_lo};
    t = {0.0, 0.0};
  } else if (a >= 39.0 / 16.0) {
    base = {pi_2_hi, pi_2_lo};
    t = div({-1.0, 0.0}, {a, 0.0});
  } else if (a >= 19.0 / 16.0) {
    base = {atan_three_halves_hi, atan_three_halves_lo};
    const Dd p = two_prod(1.5, a);
    const Dd d = two_sum(1.0, p.hi);
    t = div({a - 1.5, 0.0}, fast_two_sum(d.hi, d.lo + p.lo));
  } else if (a >= 11.0 / 16.0) {
    base = {pi_4_hi, pi_4_lo};
    t = div({a - 1.0, 0.0}, two_sum(a, 1.0));
  } else if (a >= 7.0 / 16.0) {
    base = {atan_half_hi, atan_half_lo};
    t = div({a - 0.5, 0.0}, two_sum(1.0, 0.5 * a));
  }
  const double r = value(add(base, atan_reduced(t)));
  return x < 0.0 ? -r : r;
}

}  // namespace elementary
}  // namespace balldrop
