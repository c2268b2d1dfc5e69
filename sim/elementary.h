// SPDX-License-Identifier: MIT
// The elementary functions of the exact trajectory, the engine's own: written with +, -,
// *, / and sqrt, which IEEE 754 rounds correctly on every platform, with exact scalings by
// powers of two and comparisons, each expression in the order written. So they give the
// same bits everywhere, under WebAssembly too, where the C library's differ in the last
// bits from one system to the next.
//
// Each one reduces its argument exactly (a split constant, or the exponent), evaluates a
// polynomial on the reduced interval and carries the leading terms as the sum of two
// doubles, so that only the last addition rounds. Against mpmath in 50 digits, over
// 20 000 arguments of each range below (tools/elementary_accuracy.py), the worst error is
// the figure given, in units in the last place of the true value (0.5 is correct
// rounding): below one unit everywhere. Outside those ranges they hold their contract
// (NaN, inf and the limits where the result rounds to them) but were not measured.
#pragma once

namespace balldrop {
namespace elementary {

// e^x, [-40, 709]: 0.52 ulp. Overflows to inf above 709.78; below -708 the result is
// subnormal and may be a unit off.
double exp(double x);

// e^x - 1, [-1500, 709]: 0.56 ulp (0.52 outside [-1, 1]). -1 below -40.
double expm1(double x);

// ln(1 + x), [-0.9, 1e10]: 0.60 ulp.
double log1p(double x);

// acosh x = ln(x + sqrt(x^2 - 1)), [1, 1e304]: 0.51 ulp.
double acosh(double x);

// asinh x = ln(x + sqrt(x^2 + 1)), [0, 1e300]: 0.62 ulp.
double asinh(double x);

// The arctangent, [0, 1e20]: 0.58 ulp.
double atan(double x);

// ln cosh x and tanh x, from |x| (tanh with the sign of x) and one m = e^-2|x| - 1:
// tanh = -m / (2 + m), and ln cosh = |x| + ln(1 + m/2) in two doubles, or up to |x| = 1/2,
// where that sum cancels, x^2/2 + x^4 L(x^2) with x^2 exact (ln(cosh x) would lose the
// digits of x^2/2 in the rounding of cosh x). On [0, 60]: 0.58 and 0.50 ulp.
struct LogCoshTanh {
  double log_cosh, tanh;
};
LogCoshTanh log_cosh_tanh(double x);
// Each of the two alone, the same bits as log_cosh_tanh's, without the other's operations.
double log_cosh(double x);
double tanh(double x);

// With phi = atan x: ln(cos(phi - s) / cos phi) = ln(1 + d), d = (cos s - 1) + x sin s,
// and tan(phi - s) = (x cos s - sin s) / (1 + d), from one sine and cosine of s (reduced
// by pi/2 beyond pi/4, NaN beyond 2^19 pi/2), each sum in two doubles. For 0 < x < 1 and
// s in [0, atan x]: 0.64 and 0.63 ulp; where the tangent is below 1/8 (s next to
// atan x) it is the difference of two near terms, and its error 0.20 times 2^-53 in size.
struct LogRatioTan {
  double log_ratio, tan;
};
LogRatioTan log_ratio_tan(double x, double s);
// Each of the two alone (tan_minus: tan(atan x - s)), the same bits as log_ratio_tan's,
// without the other's operations.
double log_ratio(double x, double s);
double tan_minus(double x, double s);

}  // namespace elementary
}  // namespace balldrop
